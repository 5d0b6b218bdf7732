// The page's one live region (#status), which says what happened. A step
// that has several things to say says them together (a result listed, and
// the oldest one removed to keep the bound), so that no note replaces
// another before it could be read out.
export function announce(...notes) {
  document.getElementById('status').textContent = notes.filter((note) => note !== '').join(' ');
}
