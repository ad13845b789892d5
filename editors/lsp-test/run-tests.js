'use strict';
// Runs every *.test.js here with node's test runner against the built
// server (VORNASM_LSP) and assembler (VORNASM_BIN). The tests need the
// packages of package-lock.json (npm ci in this folder). Without them the
// run fails, or, given --skip-when-not-installed (as CTest runs it), says
// so and exits 77, which CTest reports as a skipped test.
const fs = require('node:fs');
const { spawnSync } = require('node:child_process');

try {
  require.resolve('vscode-jsonrpc');
  require.resolve('vscode-languageserver-protocol');
} catch {
  console.log('language server tests: npm packages not installed; run: npm ci --prefix editors/lsp-test');
  process.exit(process.argv.includes('--skip-when-not-installed') ? 77 : 1);
}
const files = fs.readdirSync(__dirname).filter((f) => f.endsWith('.test.js')).sort();
const r = spawnSync(process.execPath, ['--test', '--test-concurrency=1', ...files], { cwd: __dirname, stdio: 'inherit' });
process.exit(r.status === null ? 1 : r.status);
