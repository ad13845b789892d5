'use strict';
// The VS Code extension of editors/vscode: its manifest against the editor
// files it stands for, its client code against a stand-in of the editor's
// API (which setting starts which program), and, when VORNASM_VSIX names
// the package scripts/test.sh made, what the package holds.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const Module = require('node:module');
const { spawnSync } = require('node:child_process');

const dir = path.join(__dirname, '..', 'vscode');
const manifest = JSON.parse(fs.readFileSync(path.join(dir, 'package.json'), 'utf8'));
const matcher = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'vornasm-problem-matcher.json'), 'utf8'));

test('the manifest: language, grammar, configuration, problem matcher, settings', () => {
  const [language] = manifest.contributes.languages;
  assert.equal(language.id, 'vorn');
  assert.ok(language.extensions.includes('.s'));
  const config = JSON.parse(fs.readFileSync(path.join(dir, language.configuration), 'utf8'));
  assert.equal(config.comments.lineComment, ';');
  assert.deepEqual(config.brackets, [['(', ')']]);
  const [grammar] = manifest.contributes.grammars;
  const shipped = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'vorn.tmLanguage.json'), 'utf8'));
  assert.equal(grammar.scopeName, shipped.scopeName);
  assert.equal(grammar.path, './syntaxes/vorn.tmLanguage.json');
  const [pm] = manifest.contributes.problemMatchers;
  const { regexp, file, line, column, severity, message, code } = matcher.problemMatcher[0].pattern[0];
  assert.deepEqual(pm.pattern, { regexp, file, line, column, severity, message, code });
  assert.equal(pm.owner, matcher.problemMatcher[0].owner);
  const props = manifest.contributes.configuration.properties;
  assert.equal(props['vornasm.serverPath'].default, 'vornasm-lsp');
  assert.equal(props['vornasm.inlayHints'].default, false);
  assert.ok(manifest.dependencies['vscode-languageclient']);
  const lock = JSON.parse(fs.readFileSync(path.join(dir, 'package-lock.json'), 'utf8'));
  assert.equal(lock.packages['node_modules/vscode-languageclient'].version, manifest.dependencies['vscode-languageclient']);
  assert.equal(lock.packages['node_modules/@vscode/vsce'].version, manifest.devDependencies['@vscode/vsce']);
});

test('the client starts the program of vornasm.serverPath with the settings', async () => {
  const started = [];
  const settings = { serverPath: '/opt/vorn/bin/vornasm-lsp', flags: ['-I', 'inc'], inlayHints: true };
  const vscode = {
    workspace: {
      getConfiguration: (section) => { assert.equal(section, 'vornasm'); return { get: (k) => settings[k] }; },
      createFileSystemWatcher: (glob) => ({ glob }),
      onDidChangeConfiguration: () => ({ dispose() {} }),
    },
    window: { showInformationMessage() {} },
  };
  class LanguageClient {
    constructor(id, name, server, options) { started.push({ id, server, options }); }
    async start() { this.running = true; }
    async stop() {}
  }
  const original = Module._load;
  Module._load = function load(request, ...rest) {
    if (request === 'vscode') return vscode;
    if (request === 'vscode-languageclient/node') return { LanguageClient, TransportKind: { stdio: 0 } };
    return original.call(this, request, ...rest);
  };
  try {
    const ext = require(path.join(dir, manifest.main));
    await ext.activate({ subscriptions: [] });
    assert.equal(started.length, 1);
    assert.equal(started[0].server.run.command, '/opt/vorn/bin/vornasm-lsp');
    assert.deepEqual(started[0].options.documentSelector, [{ scheme: 'file', language: 'vorn' }]);
    assert.deepEqual(started[0].options.initializationOptions, { vornasm: { flags: ['-I', 'inc'], inlayHints: true } });
    assert.equal(started[0].options.synchronize.configurationSection, 'vornasm');
  } finally {
    Module._load = original;
  }
});

test('the package holds the extension, the grammar and the client library', (t) => {
  const vsix = process.env.VORNASM_VSIX;
  if (!vsix) return t.skip('VORNASM_VSIX not set (scripts/test.sh packages the extension)');
  const list = spawnSync('unzip', ['-Z1', vsix], { encoding: 'utf8' });
  assert.equal(list.status, 0, list.stderr);
  const files = list.stdout.split('\n');
  for (const f of ['extension/package.json', 'extension/extension.js', 'extension/language-configuration.json',
    'extension/syntaxes/vorn.tmLanguage.json', 'extension/node_modules/vscode-languageclient/package.json']) {
    assert.ok(files.includes(f), f);
  }
  assert.ok(!files.some((f) => f.includes('node_modules/@vscode/vsce')), 'no packaging tool in the package');
  const grammar = spawnSync('unzip', ['-p', vsix, 'extension/syntaxes/vorn.tmLanguage.json'], { encoding: 'utf8' });
  assert.equal(grammar.stdout, fs.readFileSync(path.join(__dirname, '..', 'vorn.tmLanguage.json'), 'utf8'));
});
