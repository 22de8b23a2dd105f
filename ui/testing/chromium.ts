// Debian's Chromium for every browser test, never a downloaded one; the flags keep it off the
// (closed) network and out of the way of a headless machine.
export const chromiumExecutable = process.env.CHROMIUM ?? '/usr/bin/chromium';

export const chromiumArgs = [
  '--headless=new',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
