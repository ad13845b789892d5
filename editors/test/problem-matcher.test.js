'use strict';
// The problem matcher's pattern against report lines of the gnu diagnostics
// format (with and without column, with and without extra text, without a
// file), against lines it must leave alone, and, when the vornasm at hand
// writes gnu diagnostics, against what it really prints.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const root = path.resolve(__dirname, '..', '..');
const matcherFile = path.join(root, 'editors', 'vornasm-problem-matcher.json');
const matcher = JSON.parse(fs.readFileSync(matcherFile, 'utf8'));

function pattern() {
  assert.equal(matcher.problemMatcher.length, 1);
  const m = matcher.problemMatcher[0];
  assert.equal(m.owner, 'vornasm');
  assert.equal(m.pattern.length, 1);
  return m.pattern[0];
}

// What an editor or CI system takes from a line: the fields the pattern
// names, from the groups it names; null when the line does not match.
function parse(line) {
  const p = pattern();
  const m = new RegExp(p.regexp).exec(line);
  if (!m) return null;
  const out = {};
  for (const field of ['file', 'line', 'column', 'severity', 'message', 'code']) out[field] = m[p[field]];
  return out;
}

test('the pattern names every field of a report', () => {
  const p = pattern();
  assert.deepEqual(
    { file: p.file, line: p.line, column: p.column, severity: p.severity, message: p.message, code: p.code },
    { file: 1, line: 2, column: 3, severity: 4, message: 5, code: 6 },
  );
});

test('report lines give file, line, column, severity, message and code', () => {
  const cases = [
    [
      'prog.s:5:9: error: pass 2 undefined symbol: nowhere [113]',
      { file: 'prog.s', line: '5', column: '9', severity: 'error', message: 'pass 2 undefined symbol: nowhere', code: '113' },
    ],
    [
      'prog.s:1: error: syntax error: illegal operand field syntax: r1 [59]',
      { file: 'prog.s', line: '1', column: undefined, severity: 'error', message: 'syntax error: illegal operand field syntax: r1', code: '59' },
    ],
    [
      'prog.s:1:9: error: illegal addressing mode [119]',
      { file: 'prog.s', line: '1', column: '9', severity: 'error', message: 'illegal addressing mode', code: '119' },
    ],
    [
      'prog.s:12: error: illegal addressing mode [119]',
      { file: 'prog.s', line: '12', column: undefined, severity: 'error', message: 'illegal addressing mode', code: '119' },
    ],
    [
      'vornasm: error: cannot open file: missing.s [105]',
      { file: undefined, line: undefined, column: undefined, severity: 'error', message: 'cannot open file: missing.s', code: '105' },
    ],
    [
      'vornasm: error: code file write error [136]',
      { file: undefined, line: undefined, column: undefined, severity: 'error', message: 'code file write error', code: '136' },
    ],
    [
      'examples/table_defs.inc:3:1: error: symbol defined twice: ENTRY [109]',
      { file: 'examples/table_defs.inc', line: '3', column: '1', severity: 'error', message: 'symbol defined twice: ENTRY', code: '109' },
    ],
    [
      'my dir/prog 2.s:40:17: error: syntax error: [x] [35]',
      { file: 'my dir/prog 2.s', line: '40', column: '17', severity: 'error', message: 'syntax error: [x]', code: '35' },
    ],
    [
      'C:\\work\\prog.s:7: error: value out of range: 0x400 [125]',
      { file: 'C:\\work\\prog.s', line: '7', column: undefined, severity: 'error', message: 'value out of range: 0x400', code: '125' },
    ],
  ];
  for (const [line, want] of cases) assert.deepEqual(parse(line), want, line);
});

test('other lines of the console and the log file are not reports', () => {
  for (const line of [
    '',
    '                 Vorn Assembler',
    '                    Rev. 0.9',
    '#1 error(113) in line 5 of file: prog.s',
    '  pass 2 undefined symbol',
    'error(s):   3',
    'prog.s:5: error: a report without its number',
    'prog.s:x: error: not a line number [1]',
    'prog.s:5: fatal: not a severity [1]',
    'usage: vornasm [OPTION]... SOURCE',
  ]) {
    assert.equal(parse(line), null, line);
  }
});

// The gnu reports of a real run. The source's three reports are those of
// the report-format example of the error documentation.
test('the reports vornasm writes with --diagnostics=gnu match', (t) => {
  const bin = process.env.VORNASM_BIN || path.join(root, 'build', 'vornasm');
  if (!fs.existsSync(bin)) {
    t.skip(`no vornasm at ${bin} (set VORNASM_BIN)`);
    return;
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornasm-matcher-'));
  try {
    fs.writeFileSync(path.join(dir, 'bad.s'), '        move r0 r1\n        mov r1, r2\n');
    const run = (...args) => spawnSync(bin, args, { cwd: dir, encoding: 'utf8' });
    const r = run('--diagnostics=gnu', 'bad.s');
    if (r.stderr === '') {
      t.skip('this vornasm writes no gnu diagnostics (the option is not there yet)');
      return;
    }
    // The note lines after a report (the forms a mnemonic takes, "did you
    // mean") belong to it: the pattern must not take them for problems.
    const all = r.stderr.split('\n').filter((l) => l !== '');
    const notes = all.filter((l) => / note: /.test(l));
    assert.ok(notes.length > 0, r.stderr);
    for (const l of notes) assert.equal(parse(l), null, `a note matched: ${l}`);
    const reports = all.filter((l) => !/ note: /.test(l)).map((l) => [l, parse(l)]);
    for (const [l, p] of reports) assert.ok(p, `not matched: ${l}`);
    assert.deepEqual(
      reports.map(([, p]) => [p.file, p.line, p.severity, p.code]),
      [
        ['bad.s', '1', 'error', '59'],
        ['bad.s', '1', 'error', '119'],
        ['bad.s', '2', 'error', '61'],
      ],
    );
    assert.equal(r.status, 3);

    const missing = run('--diagnostics=gnu', 'missing.s');
    const lines = missing.stderr.split('\n').filter((l) => l !== '');
    assert.equal(lines.length, 1, missing.stderr);
    const p = parse(lines[0]);
    assert.ok(p, `not matched: ${lines[0]}`);
    assert.equal(p.file, undefined);
    assert.equal(p.code, '105');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// The README and the documents show the pattern in task definitions; each
// must be the shipped one, with a file location that takes the names the
// reports give (absolute, or relative to the folder the task runs in):
// "relative" would double an absolute name.
test('the task examples of the README and the documents use the shipped pattern', () => {
  const { regexp, file, line, column, severity, message, code } = pattern();
  let tasks = 0;
  for (const doc of ['README.md', 'docs/usage.md', 'docs/editors.md']) {
    const text = fs.readFileSync(path.join(root, doc), 'utf8');
    const blocks = [...text.matchAll(/```json\n([\s\S]*?)```/g)].map((m) => m[1]).filter((b) => b.includes('problemMatcher'));
    for (const b of blocks) {
      for (const task of JSON.parse(b).tasks) {
        tasks += 1;
        assert.equal(task.problemMatcher.owner, matcher.problemMatcher[0].owner, doc);
        assert.deepEqual(task.problemMatcher.pattern, { regexp, file, line, column, severity, message, code }, doc);
        const location = [].concat(task.problemMatcher.fileLocation)[0];
        assert.ok(location === 'autoDetect' || (location === 'relative' && !task.command.includes('${file}')),
          `${doc}: ${JSON.stringify(task.problemMatcher.fileLocation)} with ${task.command}`);
      }
    }
  }
  assert.ok(tasks >= 3, `${tasks} task examples`);
});
