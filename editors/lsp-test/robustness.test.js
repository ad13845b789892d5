'use strict';
// Every source of the fuzz seed corpus (fuzz/make_corpus.sh: the files of
// the end-to-end cases, the encodings table, the examples, the examples of
// the error reference, the fuzz seeds) opened in the server, with every
// request of the server made at many places of it: the server answers each
// one (an answer or an error, never silence) and stays up. Under the
// sanitizer build CTest runs this against the instrumented server.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { start, uri, lsp } = require('./client');

test('every request on every seed source is answered and the server stays up', async (t) => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vornasm-lsp-seeds-'));
  const made = spawnSync('bash', [path.join(__dirname, '..', '..', 'fuzz', 'make_corpus.sh'), scratch], { encoding: 'utf8' });
  assert.equal(made.status, 0, made.stderr);
  const dir = path.join(scratch, 'seeds-source');
  const seeds = fs.readdirSync(dir).sort();
  assert.ok(seeds.length > 100, `${seeds.length} seeds`);
  const c = await start({ root: dir, initializationOptions: { vornasm: { inlayHints: true } } });
  let requests = 0, errors = 0;
  try {
    for (const name of seeds) {
      const file = path.join(dir, name);
      const text = fs.readFileSync(file, 'latin1');
      c.open(file, text);
      const d = await c.diagnosticsOf(file, 1);
      const doc = { textDocument: { uri: uri(file) } };
      const lines = text.split('\n').slice(0, 60);
      const calls = [
        c.request(lsp.SemanticTokensRequest.type, doc),
        c.request(lsp.FoldingRangeRequest.type, doc),
        c.request(lsp.DocumentSymbolRequest.type, doc),
        c.request(lsp.InlayHintRequest.type, { ...doc, range: { start: { line: 0, character: 0 }, end: { line: 60, character: 0 } } }),
        c.request(lsp.CodeActionRequest.type, { ...doc, range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } }, context: { diagnostics: d } }),
      ];
      for (let l = 0; l < lines.length; l += 2) {
        for (const ch of [0, 9, 14, lines[l].length]) {
          const at = { ...doc, position: { line: l, character: ch } };
          calls.push(c.request(lsp.HoverRequest.type, at), c.request(lsp.DefinitionRequest.type, at),
            c.request(lsp.CompletionRequest.type, at), c.request(lsp.SignatureHelpRequest.type, at),
            c.request(lsp.DocumentHighlightRequest.type, at), c.request(lsp.PrepareRenameRequest.type, at),
            c.request(lsp.ReferencesRequest.type, { ...at, context: { includeDeclaration: true } }));
        }
      }
      const results = await Promise.allSettled(calls);
      requests += results.length;
      for (const r of results) {
        if (r.status === 'rejected') {
          errors += 1;
          // Only a request refused for its place may fail, never the server.
          assert.ok(r.reason && typeof r.reason.code === 'number', `${name}: ${r.reason}`);
        }
      }
      c.connection.sendNotification(lsp.DidCloseTextDocumentNotification.type, doc);
    }
    assert.deepEqual(await c.request(lsp.WorkspaceSymbolRequest.type, { query: 'no such name at all' }), []);
  } finally {
    assert.equal(await c.stop(), 0);
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  t.diagnostic(`${seeds.length} sources, ${requests} requests, ${errors} answered with an error`);
  assert.equal(errors, 0);
});
