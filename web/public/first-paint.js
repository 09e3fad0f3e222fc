// Runs before the first paint: marks the main window's start page as showing
// the splash, and applies a saved light or dark theme so nothing flashes.
(function () {
  var root = document.documentElement;
  if (location.pathname === '/') root.setAttribute('data-splash', '');
  try {
    var theme = localStorage.getItem('vqz.appearance');
    if (theme === 'light' || theme === 'dark') root.setAttribute('data-theme', theme);
  } catch (e) {
    // Storage that can't be read leaves the system's theme.
  }
})();
