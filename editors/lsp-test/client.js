'use strict';
// A language-server client for the tests: starts vornasm-lsp, speaks to it
// through the protocol's own client library and keeps the diagnostics it
// publishes.
const path = require('node:path');
const { spawn } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const rpc = require('vscode-jsonrpc/node');
const lsp = require('vscode-languageserver-protocol');

const server = process.env.VORNASM_LSP || path.join(__dirname, '..', '..', 'build', 'vornasm-lsp');

function uri(file) {
  return pathToFileURL(file).href;
}

async function start({ root, initializationOptions, capabilities } = {}) {
  const child = spawn(server, [], { stdio: ['pipe', 'pipe', 'inherit'], cwd: root });
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout),
    new rpc.StreamMessageWriter(child.stdin));
  const diagnostics = new Map();
  const versions = new Map();
  const waiters = [];
  connection.onNotification(lsp.PublishDiagnosticsNotification.type, (p) => {
    diagnostics.set(p.uri, p.diagnostics);
    versions.set(p.uri, p.version);
    for (const w of waiters.splice(0)) w();
  });
  connection.listen();
  const init = await connection.sendRequest(lsp.InitializeRequest.type, {
    processId: process.pid,
    rootUri: root ? uri(root) : null,
    capabilities: capabilities || {},
    initializationOptions,
  });
  connection.sendNotification(lsp.InitializedNotification.type, {});
  const client = {
    child,
    connection,
    init,
    diagnostics,
    // Resolves once `test(diagnostics of uri)` holds, after published diagnostics.
    async diagnosticsFor(file, test = () => true, timeoutMs = 10000) {
      const u = uri(file);
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        if (diagnostics.has(u) && test(diagnostics.get(u))) return diagnostics.get(u);
        if (Date.now() > deadline) throw new Error(`no matching diagnostics for ${u}: ${JSON.stringify(diagnostics.get(u))}`);
        await new Promise((resolve) => {
          waiters.push(resolve);
          setTimeout(resolve, 200);
        });
      }
    },
    // The diagnostics published for version `version` of an open document.
    async diagnosticsOf(file, version, timeoutMs = 10000) {
      return this.diagnosticsFor(file, () => versions.get(uri(file)) === version, timeoutMs);
    },
    open(file, text, version = 1) {
      connection.sendNotification(lsp.DidOpenTextDocumentNotification.type, {
        textDocument: { uri: uri(file), languageId: 'vorn', version, text },
      });
    },
    change(file, text, version) {
      connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
        textDocument: { uri: uri(file), version },
        contentChanges: [{ text }],
      });
    },
    request(type, params) {
      return connection.sendRequest(type, params);
    },
    at(file, line, character) {
      return { textDocument: { uri: uri(file) }, position: { line, character } };
    },
    async stop() {
      await connection.sendRequest(lsp.ShutdownRequest.type);
      const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
      connection.sendNotification(lsp.ExitNotification.type);
      const code = await exited;
      connection.dispose();
      return code;
    },
  };
  return client;
}

module.exports = { start, uri, lsp, server };
