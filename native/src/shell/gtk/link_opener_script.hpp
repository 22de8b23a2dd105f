// The opener facility's page script: a plain primary click on a link that would open a new
// window (target "_blank", or Ctrl/Shift held) to a web address opens it in the default
// browser through "plugin:opener|open_url" instead. Clicks the page handled
// itself, and clicks with Meta or Alt, are left alone.
#pragma once

namespace albora {

extern const char kLinkOpenerScript[];

}  // namespace albora
