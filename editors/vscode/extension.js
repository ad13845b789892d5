'use strict';
// The VS Code side of the Vorn assembler: starts vornasm-lsp (the setting
// vornasm.serverPath, a name on PATH by default) for the files of the
// language "vorn" and hands it the settings vornasm.flags and
// vornasm.inlayHints.
const vscode = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client;

function settings() {
  const c = vscode.workspace.getConfiguration('vornasm');
  return { vornasm: { flags: c.get('flags'), inlayHints: c.get('inlayHints') } };
}

async function activate(context) {
  const command = vscode.workspace.getConfiguration('vornasm').get('serverPath') || 'vornasm-lsp';
  const server = { command, transport: TransportKind.stdio };
  client = new LanguageClient('vornasm', 'Vorn assembler', { run: server, debug: server }, {
    documentSelector: [{ scheme: 'file', language: 'vorn' }],
    initializationOptions: settings(),
    synchronize: {
      configurationSection: 'vornasm',
      fileEvents: vscode.workspace.createFileSystemWatcher('**/{*.s,*.inc,*.vorn,vornasm_flags.txt}'),
    },
  });
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration((e) => {
    if (e.affectsConfiguration('vornasm.serverPath')) {
      vscode.window.showInformationMessage('Reload the window to start the new vornasm-lsp.');
    }
  }));
  await client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
