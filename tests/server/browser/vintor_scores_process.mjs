// vintor-scores as the browser tests run it: on a free loopback port, found from what it prints.

import { spawn } from 'node:child_process';

/**
 * Starts `binary` on a free loopback port with `options` and resolves with the process and its
 * base address once it says where it listens. Its standard error goes to `onLog`, else to ours.
 */
export function startVintorScores(binary, options, onLog) {
  const server = spawn(binary, ['--listen', '127.0.0.1:0', ...options],
                       { stdio: ['ignore', 'pipe', onLog ? 'pipe' : 'inherit'] });
  if (onLog) {
    server.stderr.setEncoding('utf8');
    server.stderr.on('data', onLog);
  }
  return new Promise((resolve, reject) => {
    let out = '';
    server.on('exit', (code) => reject(new Error(`vintor-scores ended with ${code}`)));
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const listening = out.match(/listening on 127\.0\.0\.1:(\d+)/);
      if (listening) resolve({ server, base: `http://127.0.0.1:${listening[1]}/vintor3/` });
    });
  });
}
