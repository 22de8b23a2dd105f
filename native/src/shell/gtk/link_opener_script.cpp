/*
 * Page script that catches qualifying link clicks and posts the link's address as JSON to the app
 * scheme's command path.
 */
#include "shell/gtk/link_opener_script.hpp"

namespace albora {

// Listening on window in the bubbling phase lets page handlers cancel the click first.
// `composedPath()[0]` finds links inside open shadow trees, and the string check skips SVG links,
// whose href is an object.
const char kLinkOpenerScript[] = R"JS((() => {
  const external = /^https?:/i;
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const start = event.composedPath ? event.composedPath()[0] : event.target;
    const link = start instanceof Element ? start.closest('a[href], area[href]') : null;
    if (!link || !('href' in link) || typeof link.href !== 'string') return;
    const newWindow = link.target === '_blank' || event.ctrlKey || event.shiftKey;
    if (!newWindow || !external.test(link.href)) return;
    event.preventDefault();
    fetch('albora://app/ipc/' + encodeURIComponent('plugin:opener|open_url'), {
      method: 'POST',
      cache: 'no-store',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ url: link.href }),
    }).catch(() => {});
  });
})();)JS";

}  // namespace albora
