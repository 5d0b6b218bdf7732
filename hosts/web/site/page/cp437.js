// Code page 437, the character set of the program's texts and listings, as
// the characters it means.
const upperHalf =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
const codes = new Uint16Array(256);
for (let byte = 0; byte < 256; ++byte) {
  codes[byte] = byte < 128 ? byte : upperHalf.charCodeAt(byte - 128);
}
const utf16 = new TextDecoder('utf-16le');

// The text of `bytes`; with `lineEnds`, CR LF becomes a line feed alone.
export function decodeCp437(bytes, lineEnds = false) {
  const text = new Uint16Array(bytes.length);
  let length = 0;
  for (let i = 0; i < bytes.length; ++i) {
    if (lineEnds && bytes[i] === 13 && bytes[i + 1] === 10) continue;
    text[length++] = codes[bytes[i]];
  }
  return utf16.decode(text.subarray(0, length));
}

const byteOf = new Map();
for (let byte = 128; byte < 256; ++byte) byteOf.set(codes[byte], byte);

// `text` in code page 437 with CR LF line ends, as the listings are
// written: a line feed becomes CR LF, a character that code page 437 lacks
// "?" (as the program takes such a character), one for a character beyond
// the Basic Multilingual Plane too, whose UTF-16 units are a pair.
export function encodeCp437(text) {
  const bytes = new Uint8Array(2 * text.length);
  let length = 0;
  for (let i = 0; i < text.length; ++i) {
    const code = text.charCodeAt(i);
    if (code === 10) bytes[length++] = 13;
    bytes[length++] = code < 128 ? code : byteOf.get(code) || 63;
    if (code >= 0xd800 && code < 0xdc00 && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) ++i;
  }
  return bytes.slice(0, length);
}
