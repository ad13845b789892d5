'use strict';
// Every capability of vornasm-lsp through the protocol's client library, on
// the fixture project (fixtures/project: vornasm_flags.txt with -I and -D
// and the main source, an include with constants and a macro, both
// instruction sets, local labels, a conditional group; variables,
// comparisons, defined(), .assert, .space, a macro with local labels of its
// own and an .incbin) and a source of its own (alone.s).
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { start, uri, lsp } = require('./client');

const root = path.join(__dirname, 'fixtures', 'project');
const main = path.join(root, 'main.s');
const defs = path.join(root, 'inc', 'defs.inc');
const more = path.join(root, 'inc', 'more.inc');
const alone = path.join(root, 'alone.s');
const mainText = fs.readFileSync(main, 'utf8');
const defsText = fs.readFileSync(defs, 'utf8');
const moreText = fs.readFileSync(more, 'utf8');

// The 0-based line of the first line of `text` that holds `needle`, and the column of it.
function find(text, needle, nth = 0) {
  const lines = text.split('\n');
  for (let l = 0; l < lines.length; ++l) {
    const c = lines[l].indexOf(needle);
    if (c >= 0 && nth-- === 0) return [l, c];
  }
  throw new Error(`${needle} not in the text`);
}

function spot(file, text, needle, offset = 0, nth = 0) {
  const [l, c] = find(text, needle, nth);
  return { textDocument: { uri: uri(file) }, position: { line: l, character: c + offset } };
}

function where(loc) {
  return `${path.relative(root, new URL(loc.uri).pathname)}:${loc.range.start.line}:${loc.range.start.character}-${loc.range.end.character}`;
}

let c;
test.before(async () => {
  c = await start({ root });
});
test.after(async () => {
  assert.equal(await c.stop(), 0, 'exit after shutdown gives status 0');
});

test('initialize announces every capability', () => {
  const caps = c.init.capabilities;
  for (const k of ['definitionProvider', 'referencesProvider', 'documentHighlightProvider', 'renameProvider',
    'hoverProvider', 'completionProvider', 'signatureHelpProvider', 'documentSymbolProvider',
    'workspaceSymbolProvider', 'semanticTokensProvider', 'foldingRangeProvider', 'inlayHintProvider',
    'codeActionProvider']) {
    assert.ok(caps[k], k);
  }
  assert.equal(c.init.serverInfo.name, 'vornasm-lsp');
});

test('diagnostics: on open, after a change, in the included file, and cleared again', async () => {
  c.open(main, mainText);
  assert.deepEqual(await c.diagnosticsFor(main), []);
  assert.deepEqual(await c.diagnosticsFor(defs), []);
  // An undefined name in the main source and an out-of-range value: pass 2 reports both.
  const broken = mainText.replace('move LIMIT, r2', 'move LIMT, r2').replace('subf 1, r2', 'subf 1000, r2');
  c.change(main, broken, 2);
  const d = await c.diagnosticsFor(main, (x) => x.length > 0);
  const [l, col] = find(broken, 'LIMT');
  const undefinedName = d.find((x) => x.code === 113);
  assert.ok(undefinedName, JSON.stringify(d));
  assert.deepEqual(undefinedName.range, { start: { line: l, character: col }, end: { line: l, character: col + 4 } });
  assert.equal(undefinedName.severity, 1);
  assert.match(undefinedName.message, /LIMT/);
  assert.ok(d.length >= 2, 'the range error of subf too');
  // The included file, edited in its buffer: its report is published for it, in the main's context (-I, -D).
  c.change(main, mainText, 3);
  await c.diagnosticsFor(main, (x) => x.length === 0);
  c.open(defs, defsText.replace('.set LIMIT, COUNT * 2', '.set LIMIT, COUNT *'));
  const inc = await c.diagnosticsFor(defs, (x) => x.length > 0);
  assert.equal(inc[0].range.start.line, find(defsText, '.set LIMIT')[0]);
  // Back as on disk: the diagnostics go.
  c.change(defs, defsText, 2);
  assert.deepEqual(await c.diagnosticsFor(defs, (x) => x.length === 0), []);
});

test('a report from a macro expansion names the body line it came from', async () => {
  const text = mainText.replace('count_down r4, 5', 'count_down 99, 5');
  c.change(main, text, 5);
  const d = await c.diagnosticsOf(main, 5);
  const [line] = find(text, 'count_down 99');
  const report = d.find((x) => x.range.start.line === line);
  assert.ok(report, JSON.stringify(d));
  // The notes of the report, as the machine channels give them: the forms
  // move takes (at the report's own line), the body line of the macro, then
  // the invocation.
  assert.equal(report.relatedInformation.length, 3, JSON.stringify(report));
  const [forms, body, invocation] = report.relatedInformation;
  assert.equal(forms.message, "move takes 'Rg, Rg' or 'e, Rg'");
  assert.equal(where(forms.location).split(':').slice(0, 2).join(':'), `main.s:${line}`);
  assert.equal(where(body.location).split(':').slice(0, 2).join(':'), `inc/defs.inc:${find(defsText, 'move \\from')[0]}`);
  assert.match(body.message, /^in macro count_down, defined at .*defs\.inc:\d+$/);
  assert.equal(where(invocation.location).split(':').slice(0, 2).join(':'), `main.s:${line}`);
  assert.match(invocation.message, /^expanded from /);
  c.change(main, mainText, 6);
  await c.diagnosticsOf(main, 6);
});

test('a source of its own is a main source, without the project options', async () => {
  c.open(alone, fs.readFileSync(alone, 'utf8'));
  const d = await c.diagnosticsFor(alone, (x) => x.length > 0);
  assert.deepEqual(d.map((x) => x.code), [113]);
  assert.equal(d[0].range.start.line, 2);
});

test('go to definition: constant, local label, macro, include name, label backward and forward', async () => {
  const cases = [
    [spot(main, mainText, 'LIMIT, r2'), 'inc/defs.inc:2:13-18'],
    [spot(main, mainText, '1b'), 'main.s:4:0-1'],
    [spot(main, mainText, 'count_down r3', 3), 'inc/defs.inc:3:15-25'],
    [spot(main, mainText, '"defs.inc"', 2), 'inc/defs.inc:0:0-0'],
    [spot(main, mainText, 'bral start', 6), 'main.s:2:0-5'],
    [spot(main, mainText, 'bral done', 6), 'main.s:14:0-4'],
    [spot(defs, defsText, 'COUNT * 2', 1), 'inc/defs.inc:1:13-18'],
    // A variable: the assignment in force where it is used.
    [spot(main, mainText, 'move STEP', 5), 'main.s:21:16-20'],
    [spot(main, mainText, 'STEP + LIMIT'), 'main.s:20:16-20'],
    [spot(main, mainText, 'STEP, 1'), 'main.s:20:16-20'],
    [spot(main, mainText, 'defined(COUNT)', 8), 'inc/defs.inc:1:13-18'],
    [spot(main, mainText, '"table.bin"', 2), 'inc/table.bin:0:0-0'],
    [spot(main, mainText, '"more.inc"', 2), 'inc/more.inc:0:0-0'],
    // Local labels of a macro body are the expansion's: 1b in the body is
    // the body's 1:, the caller's 1b after the invocation its own 1:.
    [spot(more, moreText, '1b'), 'inc/more.inc:3:0-1'],
    [spot(main, mainText, 'bral 1b', 5), 'main.s:27:0-1'],
    // A variable assigned in a macro body: the body line that assigns it
    // (for a use after the invocations, for the name it assigns); what the
    // body line reads is the value in force before the first expansion.
    [spot(main, mainText, 'TALLY == 2'), 'inc/more.inc:8:16-21'],
    [spot(more, moreText, 'TALLY, TALLY'), 'inc/more.inc:8:16-21'],
    [spot(more, moreText, 'TALLY + 1'), 'main.s:31:16-21'],
    [spot(more, moreText, 'TALLY > 0'), 'inc/more.inc:8:16-21'],
  ];
  for (const [at, expected] of cases) {
    const r = await c.request(lsp.DefinitionRequest.type, at);
    assert.ok(r, `no definition at ${JSON.stringify(at.position)}`);
    assert.equal(where(r), expected);
  }
  // A register or a mnemonic names nothing to go to.
  assert.equal(await c.request(lsp.DefinitionRequest.type, spot(main, mainText, 'r2')), null);
});

test('references and document highlight', async () => {
  const refs = await c.request(lsp.ReferencesRequest.type,
    { ...spot(defs, defsText, 'COUNT'), context: { includeDeclaration: true } });
  // The definition, the use in LIMIT's value, the macro parameter's default and defined(COUNT).
  assert.deepEqual(refs.map(where).sort(),
    ['inc/defs.inc:1:13-18', 'inc/defs.inc:2:20-25', 'inc/defs.inc:3:36-41', 'main.s:23:38-43']);
  const noDecl = await c.request(lsp.ReferencesRequest.type,
    { ...spot(defs, defsText, 'COUNT'), context: { includeDeclaration: false } });
  assert.equal(noDecl.length, 3);
  const macro = await c.request(lsp.ReferencesRequest.type,
    { ...spot(main, mainText, 'count_down'), context: { includeDeclaration: true } });
  assert.deepEqual(macro.map(where).sort(), ['inc/defs.inc:3:15-25', 'main.s:6:8-18', 'main.s:7:8-18']);
  const hl = await c.request(lsp.DocumentHighlightRequest.type, spot(main, mainText, 'start'));
  assert.deepEqual(hl.map((h) => [h.range.start.line, h.kind]).sort(), [[2, 3], [9, 2]]);
  // A local label: the reference and the definition it resolves to, not the other 1: lines.
  const local = await c.request(lsp.ReferencesRequest.type,
    { ...spot(main, mainText, '1b'), context: { includeDeclaration: true } });
  assert.deepEqual(local.map(where).sort(), ['main.s:4:0-1', 'main.s:5:13-15']);
  const caller = await c.request(lsp.ReferencesRequest.type,
    { ...spot(main, mainText, 'bral 1b', 5), context: { includeDeclaration: true } });
  assert.deepEqual(caller.map(where).sort(), ['main.s:27:0-1', 'main.s:28:13-15']);
  const body = await c.request(lsp.ReferencesRequest.type,
    { ...spot(more, moreText, '1:'), context: { includeDeclaration: true } });
  assert.deepEqual(body.map(where).sort(), ['inc/more.inc:3:0-1', 'inc/more.inc:4:13-15']);
  const bin = await c.request(lsp.ReferencesRequest.type,
    { ...spot(main, mainText, '"table.bin"', 2), context: { includeDeclaration: true } });
  assert.deepEqual(bin.map(where), ['main.s:30:16-27'], 'an .incbin name');
  // Every assignment and use of a variable, in .assert and .if too.
  const step = await c.request(lsp.ReferencesRequest.type,
    { ...spot(main, mainText, 'move STEP', 5), context: { includeDeclaration: true } });
  assert.deepEqual(step.map(where).sort(),
    ['main.s:20:16-20', 'main.s:21:16-20', 'main.s:21:22-26', 'main.s:22:13-17', 'main.s:23:16-20', 'main.s:24:12-16']);
  // A variable assigned in a macro body: the body's assignment and use too.
  const tally = await c.request(lsp.ReferencesRequest.type,
    { ...spot(main, mainText, 'TALLY == 2'), context: { includeDeclaration: true } });
  assert.deepEqual(tally.map(where).sort(),
    ['inc/more.inc:8:16-21', 'inc/more.inc:8:23-28', 'inc/more.inc:9:16-21', 'main.s:31:16-21', 'main.s:34:16-21']);
});

test('rename across files; keywords and defined names refused', async () => {
  const prep = await c.request(lsp.PrepareRenameRequest.type, spot(main, mainText, 'LIMIT'));
  assert.equal(prep.placeholder, 'LIMIT');
  const edit = await c.request(lsp.RenameRequest.type, { ...spot(main, mainText, 'LIMIT'), newName: 'TOP' });
  // Every file of the project: the second main source too, which no editor has open.
  const files = Object.keys(edit.changes).map((u) => path.relative(root, new URL(u).pathname)).sort();
  assert.deepEqual(files, ['inc/defs.inc', 'main.s', 'second.s']);
  const refs = await c.request(lsp.ReferencesRequest.type, { ...spot(main, mainText, 'LIMIT'), context: { includeDeclaration: false } });
  assert.deepEqual(refs.map(where).sort(), ['main.s:21:29-34', 'main.s:3:13-18', 'second.s:2:13-18']);
  for (const edits of Object.values(edit.changes)) for (const e of edits) assert.equal(e.newText, 'TOP');
  for (const [name, reason] of [['move', /keyword/], ['r3', /keyword/], ['COUNT', /already defined/],
    ['count_down', /already defined/], ['STEP', /already defined/], ['9lives', /not a name/]]) {
    await assert.rejects(c.request(lsp.RenameRequest.type, { ...spot(main, mainText, 'LIMIT'), newName: name }),
      (e) => reason.test(e.message), name);
  }
  assert.equal(await c.request(lsp.PrepareRenameRequest.type, spot(main, mainText, 'move')), null);
  // A variable is renamed at every assignment and use.
  const v = await c.request(lsp.RenameRequest.type, { ...spot(main, mainText, 'move STEP', 5), newName: 'STRIDE' });
  assert.equal(v.changes[uri(main)].length, 6);
});

test('hover: instruction word field by field, symbol, macro, directive, local label', async () => {
  const move = await c.request(lsp.HoverRequest.type, spot(main, mainText, 'move LIMIT', 1));
  // move LIMIT, r2 with LIMIT = 20: the word the listing shows, the constant and the register fields.
  assert.match(move.contents.value, /Word `0xA8026` at address `0x0000`/);
  assert.match(move.contents.value, /\| 18:9 \| constant, -512..511 \| 20 \|/);
  assert.match(move.contents.value, /\| 7:4 \| destination register \(r0..rf\) \| r2 \(2\) \|/);
  assert.match(move.contents.value, /- `move e, Rg`/);
  const macsd = await c.request(lsp.HoverRequest.type, spot(main, mainText, 'macsd', 1));
  assert.match(macsd.contents.value, /\(DSP set\)/);
  assert.match(macsd.contents.value, /Word `0xC502F` at address `0x000A`/);
  assert.match(macsd.contents.value, /update register \(u0..u3\) \| u1/);
  const limit = (await c.request(lsp.HoverRequest.type, spot(main, mainText, 'LIMIT'))).contents.value;
  assert.match(limit, /constant/);
  assert.match(limit, /Value: 20/);
  assert.match(limit, /defs.inc:3/);
  const done = (await c.request(lsp.HoverRequest.type, spot(main, mainText, 'bral done', 6))).contents.value;
  assert.match(done, /label/);
  assert.match(done, /`0x000C`/);
  assert.match(done, /text/);
  const macro = (await c.request(lsp.HoverRequest.type, spot(main, mainText, 'count_down'))).contents.value;
  assert.match(macro, /count_down reg, from=COUNT/);
  const isa = (await c.request(lsp.HoverRequest.type, spot(main, mainText, '.isa', 1))).contents.value;
  assert.match(isa, /instruction set/);
  const local = (await c.request(lsp.HoverRequest.type, spot(main, mainText, '1b'))).contents.value;
  assert.match(local, /L1I0000/);
  const debug = (await c.request(lsp.HoverRequest.type, spot(main, mainText, 'DEBUG'))).contents.value;
  assert.match(debug, /command line/);
  // The language additions: [where, what the hover says].
  for (const [at, expected] of [
    [spot(main, mainText, 'move STEP', 5), /\*\*variable\*\* `STEP`\n\nValue here: 21 .* assigned at main\.s:22/],
    [spot(main, mainText, 'STEP, 1'), /Value assigned here: 1 .*\n\nFirst assigned at main\.s:21; the value changes on 2 lines/],
    [spot(main, mainText, 'STEP + LIMIT'), /Value here: 1 /],
    [spot(main, mainText, '.space', 1), /Reserves/],
    [spot(main, mainText, '.assert', 1), /error when its expression is 0/],
    [spot(main, mainText, '.incbin', 1), /bytes of a file/],
    [spot(main, mainText, 'defined(COUNT)', 1), /1 when NAME is defined above the line/],
    [spot(main, mainText, '"table.bin"', 1), /binary file.*table\.bin[^]*6 bytes/],
    [spot(more, moreText, '1b'), /local label\*\* `1b` of each expansion of macro settle\n\nDefined at more\.inc:4/],
    [spot(main, mainText, 'bral 1b', 5), /L1I0001/],
    // Assigned in a macro body: the body line, with the invocation that ran it.
    [spot(main, mainText, 'TALLY == 2'), /Value here: 2 .* assigned at more\.inc:9 in the expansion at main\.s:34\n/],
    [spot(more, moreText, 'TALLY, TALLY'),
      /Value assigned here: 1 .* assigned at more\.inc:9 in the expansion at main\.s:33; 2 expansions assign on this line\n\nFirst assigned at main\.s:32; the value changes on 3 lines/],
    // A body line that reads it: as the first expansion does, after the
    // assignment of an earlier line of that expansion.
    [spot(more, moreText, 'TALLY + 1'),
      /Value here: 0 .* assigned at main\.s:32\n\nAs the first of 2 expansions of this line reads it, at main\.s:33\n/],
    [spot(more, moreText, 'TALLY > 0'),
      /Value here: 1 .* assigned at more\.inc:9 in the expansion at main\.s:33\n\nAs the first of 2 expansions/],
  ]) {
    const h = await c.request(lsp.HoverRequest.type, at);
    assert.match(h.contents.value, expected, JSON.stringify(at.position));
  }
});

test('completion follows the instruction set of the line; macros as snippets; signature help', async () => {
  const lines = mainText.split('\n');
  // A line being typed in the base part (line 4) and in the DSP part (after .isa dsp).
  const baseLine = 4, dspLine = find(mainText, 'macsd')[0] + 1;
  const edited = lines.slice();
  edited.splice(dspLine, 0, '        mac');
  edited.splice(baseLine, 0, '        mac');
  const text = edited.join('\n');
  c.change(main, text, 10);
  await c.diagnosticsFor(main, () => true);
  const labels = async (line, ch) =>
    (await c.request(lsp.CompletionRequest.type, { textDocument: { uri: uri(main) }, position: { line, character: ch } }))
      .map((i) => i.label);
  const base = await labels(baseLine, 11);
  const dsp = await labels(dspLine + 1, 11);
  assert.ok(base.includes('move') && !base.includes('macsd'), 'base set only');
  assert.ok(dsp.includes('macsd') && dsp.includes('move'), 'the DSP set');
  assert.ok(base.includes('count_down'));
  const items = await c.request(lsp.CompletionRequest.type, { textDocument: { uri: uri(main) }, position: { line: baseLine, character: 11 } });
  const snippet = items.find((i) => i.label === 'count_down');
  assert.equal(snippet.insertTextFormat, 2);
  assert.equal(snippet.insertText, 'count_down ${1:reg}, ${2:COUNT}');
  // Operand position: registers of the set in force and the project's symbols.
  const [ml, mc] = find(text, 'move LIMIT, r2');
  const operands = await labels(ml, mc + 5);
  assert.ok(operands.includes('r2') && operands.includes('LIMIT') && operands.includes('start'));
  assert.ok(!operands.includes('ae0') && !operands.includes('L1I0000'));
  const [ql, qc] = find(text, 'macsd (r8');
  assert.ok((await labels(ql, qc + 6)).includes('ae0'));
  const directives = await labels(find(text, '.isa')[0], find(text, '.isa')[1] + 2);
  assert.ok(directives.includes('.macro') && directives.includes('.include'));
  // Every directive is offered, each with its summary.
  const directiveItems = await c.request(lsp.CompletionRequest.type,
    { textDocument: { uri: uri(main) }, position: { line: find(text, '.isa')[0], character: find(text, '.isa')[1] + 2 } });
  for (const d of ['.assign', '.space', '.assert', '.warning', '.incbin']) assert.ok(directives.includes(d), d);
  for (const i of directiveItems) assert.ok(i.detail, `a summary of ${i.label}`);
  // A variable in operand position, with the value in force at the line; defined() as a snippet.
  const [vl, vc] = find(text, 'move STEP');
  const here = await c.request(lsp.CompletionRequest.type, { textDocument: { uri: uri(main) }, position: { line: vl, character: vc + 5 } });
  assert.equal(here.find((i) => i.label === 'STEP').detail, 'variable = 21');
  assert.equal(here.find((i) => i.label === 'defined').insertText, 'defined(${1:NAME})');
  // Signature help in the second argument of count_down r4, 5.
  const [sl, sc] = find(text, 'count_down r4, 5');
  const sig = await c.request(lsp.SignatureHelpRequest.type, { textDocument: { uri: uri(main) }, position: { line: sl, character: sc + 16 } });
  assert.equal(sig.signatures[0].label, 'count_down reg, from=COUNT');
  assert.equal(sig.activeParameter, 1);
  c.change(main, mainText, 11);
  await c.diagnosticsFor(main, (x) => x.length === 0);
});

test('document symbols, workspace symbols, folding ranges', async () => {
  const doc = await c.request(lsp.DocumentSymbolRequest.type, { textDocument: { uri: uri(defs) } });
  assert.deepEqual(doc.map((s) => [s.name, s.kind]), [['COUNT', 14], ['LIMIT', 14], ['count_down', 6]]);
  assert.equal(doc[2].range.end.line, find(defsText, '.endm')[0], 'the macro spans its body');
  const mainSyms = await c.request(lsp.DocumentSymbolRequest.type, { textDocument: { uri: uri(main) } });
  assert.deepEqual(mainSyms.map((s) => [s.name, s.kind]), [['start', 12], ['done', 12], ['STEP', 13], ['TALLY', 13]], 'a variable once');
  const ws = await c.request(lsp.WorkspaceSymbolRequest.type, { query: 'lim' });
  assert.deepEqual(ws.map((s) => where(s.location)), ['inc/defs.inc:2:13-18']);
  const wsStep = await c.request(lsp.WorkspaceSymbolRequest.type, { query: 'step' });
  assert.deepEqual(wsStep.map((s) => [where(s.location), s.kind]), [['main.s:20:16-20', 13]], 'a variable once');
  // Assigned in main.s and in a macro body of more.inc: once in each file.
  const wsTally = await c.request(lsp.WorkspaceSymbolRequest.type, { query: 'tally' });
  assert.deepEqual(wsTally.filter((s) => s.kind === 13).map((s) => where(s.location)).sort(),
    ['inc/more.inc:8:16-21', 'main.s:31:16-21']);
  const folds = await c.request(lsp.FoldingRangeRequest.type, { textDocument: { uri: uri(defs) } });
  assert.deepEqual(folds.map((f) => [f.startLine, f.endLine]), [[3, 8]]);
  const mainFolds = await c.request(lsp.FoldingRangeRequest.type, { textDocument: { uri: uri(main) } });
  assert.deepEqual(mainFolds.map((f) => [f.startLine, f.endLine]), [[8, 10], [16, 18], [24, 26]], 'conditional groups and a repetition');
});

test('semantic tokens come from the scanner', async () => {
  const legend = c.init.capabilities.semanticTokensProvider.legend.tokenTypes;
  const r = await c.request(lsp.SemanticTokensRequest.type, { textDocument: { uri: uri(main) } });
  const tokens = [];
  let line = 0, ch = 0;
  for (let i = 0; i < r.data.length; i += 5) {
    line += r.data[i];
    ch = r.data[i] === 0 ? ch + r.data[i + 1] : r.data[i + 1];
    tokens.push([line, ch, r.data[i + 2], legend[r.data[i + 3]], r.data[i + 4]]);
  }
  const at = (l, c0) => tokens.find((t) => t[0] === l && t[1] === c0);
  const [ml, mc] = find(mainText, 'move LIMIT, r2');
  assert.deepEqual(at(ml, mc).slice(2, 4), [4, 'keyword']);
  assert.deepEqual(at(ml, mc + 5).slice(2, 4), [5, 'variable']);
  assert.deepEqual(at(ml, mc + 12).slice(2, 4), [2, 'enumMember']);
  assert.deepEqual(at(0, 0).slice(3, 4), ['comment']);
  assert.deepEqual(at(1, 8).slice(2, 4), [8, 'macro']);
  assert.deepEqual(at(1, 17).slice(3, 4), ['string']);
  assert.deepEqual(at(2, 0).slice(2, 5), [5, 'label', 1]);
  const [il, ic] = find(mainText, 'count_down r3');
  assert.deepEqual(at(il, ic).slice(3, 4), ['function']);
  // The comparison and logical operators, defined, a variable (not read-only) and a constant.
  const [al, ac] = find(mainText, '.assert STEP == 21 && defined(COUNT)');
  const [fl, fc] = find(mainText, '.if STEP >= 2 || !defined(NOPE)');
  for (const [l, c0, len, type, mods] of [
    [al, ac + 8, 4, 'variable', 0], [al, ac + 13, 2, 'operator', 0], [al, ac + 19, 2, 'operator', 0],
    [al, ac + 22, 7, 'keyword', 0], [al, ac + 30, 5, 'variable', 2],
    [fl, fc + 9, 2, 'operator', 0], [fl, fc + 14, 2, 'operator', 0], [fl, fc + 17, 1, 'operator', 0],
    [fl, fc + 18, 7, 'keyword', 0]]) {
    assert.deepEqual(at(l, c0), [l, c0, len, type, mods], `${l}:${c0}`);
  }
});

test('inlay hints: off by default, then the address and word of each line', async () => {
  const all = { textDocument: { uri: uri(main) }, range: { start: { line: 0, character: 0 }, end: { line: 40, character: 0 } } };
  assert.deepEqual(await c.request(lsp.InlayHintRequest.type, all), []);
  c.connection.sendNotification(lsp.DidChangeConfigurationNotification.type, { settings: { vornasm: { inlayHints: true } } });
  const hints = await c.request(lsp.InlayHintRequest.type, all);
  const byLine = Object.fromEntries(hints.map((h) => [h.position.line, h.label]));
  assert.equal(byLine[find(mainText, 'move LIMIT')[0]], '0x0000: 0xA8026');
  assert.equal(byLine[find(mainText, 'macsd')[0]], '0x000A: 0xC502F');
  // An invocation shows the first word of its expansion and how many.
  assert.equal(byLine[find(mainText, 'count_down r3')[0]], '0x0003: 0x94036');
  // A block: .space's first word, .incbin's bytes in the data section.
  assert.equal(byLine[find(mainText, '.space 4')[0]], '0x0010: 0x00000');
  assert.equal(byLine[find(mainText, '.incbin')[0]], '6 bytes');
  c.connection.sendNotification(lsp.DidChangeConfigurationNotification.type, { settings: { vornasm: { inlayHints: false } } });
});

test('code actions: the defined name closest to an undefined one, .isa dsp for a DSP mnemonic', async () => {
  const actionsFor = async (text, version) => {
    c.change(main, text, version);
    const d = await c.diagnosticsOf(main, version);
    return c.request(lsp.CodeActionRequest.type, {
      textDocument: { uri: uri(main) }, range: d[0].range, context: { diagnostics: d },
    });
  };
  const misspelt = mainText.replace('move LIMIT, r2', 'move LIMT, r2');
  const actions = await actionsFor(misspelt, 20);
  assert.deepEqual(actions.map((a) => a.title), ['Replace with LIMIT']);
  const e = actions[0].edit.changes[uri(main)][0];
  assert.equal(e.newText, 'LIMIT');
  assert.deepEqual(e.range.start, { line: find(misspelt, 'LIMT')[0], character: find(misspelt, 'LIMT')[1] });
  const dspInBase = mainText.replace('subf 1, r2', 'addsd r1, r2');
  const isa = await actionsFor(dspInBase, 21);
  assert.deepEqual(isa.map((a) => a.title), ['Insert .isa dsp']);
  const insert = isa[0].edit.changes[uri(main)][0];
  assert.deepEqual(insert.range.start, { line: find(dspInBase, 'addsd')[0], character: 0 });
  assert.equal(insert.newText, '        .isa dsp\n');
  // A directive and a macro misspelt: each report's range is the name (after
  // the dot), the names it suggests are the actions.
  const typos = mainText.replace('.space 4', '.spcae 4').replace('settle 2', 'settel 2');
  const fixes = await actionsFor(typos, 22);
  assert.deepEqual(fixes.map((a) => a.title), ['Replace with .space', 'Replace with settle']);
  for (const [fix, word, newText] of [[fixes[0], 'spcae', 'space'], [fixes[1], 'settel', 'settle']]) {
    const [tl, tc] = find(typos, word);
    const r = { start: { line: tl, character: tc }, end: { line: tl, character: tc + word.length } };
    assert.deepEqual(fix.edit.changes[uri(main)][0], { range: r, newText });
    assert.deepEqual(fix.diagnostics[0].range, r);
    assert.equal(fix.diagnostics[0].relatedInformation.at(-1).message, `did you mean ${fix.title.slice(13)}?`);
  }
  c.change(main, mainText, 23);
  await c.diagnosticsFor(main, (x) => x.length === 0);
});

test('a request made stale by a later change is answered ContentModified; a cancelled one RequestCancelled', async () => {
  // A large source keeps the server busy while the next messages queue up.
  const big = path.join(root, 'big.s');
  const bigText = '        move 1, r1\n'.repeat(150000);
  c.open(big, bigText);
  const stale = c.request(lsp.HoverRequest.type, spot(main, mainText, 'move', 1));
  c.change(main, mainText + '; more\n', 30);
  await assert.rejects(stale, (e) => e.code === lsp.LSPErrorCodes.ContentModified);
  c.change(big, bigText, 2);
  const source = new (require('vscode-jsonrpc').CancellationTokenSource)();
  const cancelled = c.connection.sendRequest(lsp.HoverRequest.type, spot(main, mainText, 'move', 1), source.token);
  source.cancel();
  await assert.rejects(cancelled, (e) => e.code === lsp.LSPErrorCodes.RequestCancelled);
  c.connection.sendNotification(lsp.DidCloseTextDocumentNotification.type, { textDocument: { uri: uri(big) } });
  // Still answering.
  assert.ok(await c.request(lsp.HoverRequest.type, spot(main, mainText, 'move', 1)));
});

test('positions count UTF-16 code units, or bytes when the client asks for UTF-8', async () => {
  // A buffer of a file that is not on disk: the open buffer is the source.
  const file = path.join(root, 'unicode-not-on-disk.s');
  const text = '        .ascii "\u00e4\u{1F600}" ; x\n        move NOWHERE, r1\n';
  const tokensOf = async (client) => {
    const r = await client.request(lsp.SemanticTokensRequest.type, { textDocument: { uri: uri(file) } });
    const out = [];
    let line = 0, ch = 0;
    for (let i = 0; i < r.data.length; i += 5) {
      line += r.data[i];
      ch = r.data[i] === 0 ? ch + r.data[i + 1] : r.data[i + 1];
      if (line === 0) out.push([ch, r.data[i + 2]]);
    }
    return out;
  };
  c.open(file, text);
  const d = await c.diagnosticsOf(file, 1);
  // A warning (a data line in the text section keeps its first value) is a warning, on the line without its comment.
  assert.deepEqual(d.map((x) => [x.code, x.severity, x.range.start.line, x.range.start.character]), [[168, 2, 0, 8], [113, 1, 1, 13]]);
  assert.equal(d[0].range.end.character, 20, 'the statement, not the comment');
  // .ascii, the string (quotes, a 2-byte and a 4-byte character: 5 UTF-16 units), the comment.
  assert.deepEqual(await tokensOf(c), [[8, 6], [15, 5], [21, 3]]);
  const hover = await c.request(lsp.HoverRequest.type, { textDocument: { uri: uri(file) }, position: { line: 0, character: 22 } });
  assert.equal(hover, null, 'a comment has no hover');
  const u8 = await start({ root, capabilities: { general: { positionEncodings: ['utf-8', 'utf-16'] } } });
  try {
    assert.equal(u8.init.capabilities.positionEncoding, 'utf-8');
    u8.open(file, text);
    await u8.diagnosticsOf(file, 1);
    assert.deepEqual(await tokensOf(u8), [[8, 6], [15, 8], [24, 3]]);
  } finally {
    assert.equal(await u8.stop(), 0);
  }
  c.connection.sendNotification(lsp.DidCloseTextDocumentNotification.type, { textDocument: { uri: uri(file) } });
  assert.equal(c.init.capabilities.positionEncoding, 'utf-16');
});
