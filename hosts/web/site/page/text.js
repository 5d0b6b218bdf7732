// Small helpers the page's modules share.

// The text of an error or a rejection.
export const errorText = (error) => (error && error.message) || String(error);

// An address as the listing writes it: four hexadecimal digits.
export const hex4 = (value) => value.toString(16).padStart(4, '0');

// The element of the page with `id`.
export const $ = (id) => document.getElementById(id);
