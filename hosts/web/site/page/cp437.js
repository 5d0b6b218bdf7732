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
