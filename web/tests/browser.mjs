// The system's Chromium, driven by Playwright: found on PATH, never downloaded.
import fs from 'node:fs';
import path from 'node:path';

import {chromium} from 'playwright-core';

function findOnPath(names) {
  for (const folder of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(folder, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error(`none of ${names.join(', ')} is on PATH`);
}

// Chromium's sandbox refuses to start as root; anyone else keeps it.
export function launchChromium() {
  const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  return chromium.launch({
    executablePath: findOnPath(['chromium', 'chromium-browser']),
    args: isRoot ? ['--no-sandbox'] : [],
  });
}
