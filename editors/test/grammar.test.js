'use strict';
// Tokenizes the example programs, a file of extra cases and a line for every
// keyword with the generated TextMate grammar (vscode-textmate and the
// Oniguruma WASM engine, as editors run it) and compares the scopes of every
// character with what the reference lexer says the language means. Also
// checks the keyword lists against the language manual, and that the
// comparison notices a grammar that lost a keyword or has a wrong rule.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { S, TRACKED, keywordSets, expectedScopes } = require('./reference-lexer');
const { loadGrammar, tokenizeLines } = require('./tokenizer');

const root = path.resolve(__dirname, '..', '..');
const grammarJson = JSON.parse(fs.readFileSync(path.join(root, 'editors', 'vorn.tmLanguage.json'), 'utf8'));
const lists = JSON.parse(fs.readFileSync(path.join(root, 'editors', 'vorn-keywords.json'), 'utf8'));
const kw = keywordSets(lists);

function sourceLines(file) {
  const text = fs.readFileSync(file, 'utf8');
  const lines = text.split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  return lines;
}

const exampleFiles = fs
  .readdirSync(path.join(root, 'examples'))
  .filter((f) => f.endsWith('.s') || f.endsWith('.inc'))
  .sort()
  .map((f) => path.join(root, 'examples', f));
const fixtureFile = path.join(__dirname, 'fixtures', 'extra.s');

// Lines that put every keyword in several letter cases, and names that
// only contain a keyword, which must not be taken for one.
function keywordLines() {
  const mixed = (s) => s.replace(/./g, (c, i) => (i % 2 ? c.toUpperCase() : c));
  const lines = [];
  for (const m of [...lists.mnemonics.base, ...lists.mnemonics.dsp]) {
    lines.push(`        ${m} r1, r2`, `        ${m.toUpperCase()}`, `\t${mixed(m)}\t; c`);
    lines.push(`        ${m}_x r1`, `        x${m} 1`, `        bral ${m}1`);
  }
  for (const r of [...lists.registers.base, ...lists.registers.dsp]) {
    lines.push(`        move ${r}, ${r.toUpperCase()}`, `        move (${mixed(r)})+, r1`);
    lines.push(`        move ${r}x, _${r}`, `        move 1, ${r}9`);
  }
  for (const d of lists.directives) {
    lines.push(`.${d}`, `        . ${d.toUpperCase()} 1`, `.${mixed(d)} "x"`, `.${d}x 1`, `        ${d}`);
  }
  return lines;
}

// Compares the grammar's scopes with the expected ones, character by
// character. Returns the mismatches (at most one per line) and the number
// of characters that carried each expected scope.
function compare(grammar, name, lines) {
  const actual = tokenizeLines(grammar, lines);
  const problems = [];
  const seen = new Map();
  lines.forEach((line, n) => {
    const expected = expectedScopes(line, kw);
    for (let i = 0; i < line.length; ++i) {
      for (const s of expected[i]) seen.set(s, (seen.get(s) || 0) + 1);
      const got = new Set((actual[n][i] || []).filter((s) => TRACKED.has(s)));
      const want = expected[i];
      if (got.size !== want.size || [...want].some((s) => !got.has(s))) {
        problems.push(
          `${name}:${n + 1}:${i + 1}: '${line[i]}' expected [${[...want].join(' ')}], ` +
            `got [${[...got].join(' ')}]\n    ${line}`,
        );
        break;
      }
    }
  });
  return { problems, seen };
}

function compareAll(grammar) {
  const out = { problems: [], seen: new Map() };
  const corpora = [
    ...exampleFiles.map((f) => [path.relative(root, f), sourceLines(f)]),
    [path.relative(root, fixtureFile), sourceLines(fixtureFile)],
    ['keyword lines', keywordLines()],
  ];
  for (const [name, lines] of corpora) {
    const r = compare(grammar, name, lines);
    out.problems.push(...r.problems);
    for (const [s, c] of r.seen) out.seen.set(s, (out.seen.get(s) || 0) + c);
  }
  return out;
}

test('the grammar gives every character of the examples and the extra cases its scopes', async () => {
  const grammar = await loadGrammar(grammarJson);
  for (const f of exampleFiles) {
    const { problems } = compare(grammar, path.relative(root, f), sourceLines(f));
    assert.deepEqual(problems, []);
  }
  const { problems } = compare(grammar, 'extra.s', sourceLines(fixtureFile));
  assert.deepEqual(problems, []);
});

test('every mnemonic, register and directive is highlighted in any letter case, as a whole word only', async () => {
  const grammar = await loadGrammar(grammarJson);
  const { problems } = compare(grammar, 'keyword lines', keywordLines());
  assert.deepEqual(problems, []);
});

test('the compared lines hold every kind of token', async () => {
  const grammar = await loadGrammar(grammarJson);
  const examples = { problems: [], seen: new Map() };
  for (const f of exampleFiles) {
    for (const [s, c] of compare(grammar, f, sourceLines(f)).seen) examples.seen.set(s, (examples.seen.get(s) || 0) + c);
  }
  // The examples alone have the everyday tokens ...
  for (const s of [S.comment, S.string, S.hex, S.decimal, S.localRef, S.label, S.localLabel, S.mnemonic,
    S.mnemonicDsp, S.register, S.registerDsp, S.directive, S.operator]) {
    assert.ok(examples.seen.get(s) > 0, `no ${s} in the examples`);
  }
  // ... the extra cases and keyword lines the rest.
  const { seen } = compareAll(grammar);
  for (const s of TRACKED) assert.ok(seen.get(s) > 0, `no character with ${s} was compared`);
});

// ---- the keyword lists against the language manual ----

function manualSection(text, heading) {
  const start = text.indexOf(heading);
  assert.ok(start >= 0, `docs/language.md has no "${heading}"`);
  const rest = text.slice(start + heading.length);
  const next = rest.search(/\n#{2,3} /);
  return next < 0 ? rest : rest.slice(0, next);
}

const tableRows = (section) => section.split('\n').filter((l) => /^\| `/.test(l)).map((l) => l.split('|').map((c) => c.trim()));

// `r0` .. `r9`, `ra` .. `rf` -> r0 ... r9, ra ... rf
function expandNames(cell) {
  const digits = '0123456789abcdef';
  const names = [];
  for (const part of cell.split(',')) {
    const range = /^`(\w+)` \.\. `(\w+)`$/.exec(part.trim());
    if (range) {
      const [, a, b] = range;
      assert.equal(a.slice(0, -1), b.slice(0, -1), `range ${part}`);
      for (let i = digits.indexOf(a.at(-1)); i <= digits.indexOf(b.at(-1)); ++i) names.push(a.slice(0, -1) + digits[i]);
    } else {
      const one = /^`(\w+)`$/.exec(part.trim());
      assert.ok(one, `register cell ${part}`);
      names.push(one[1]);
    }
  }
  return names;
}

const sorted = (a) => [...new Set(a)].sort();

test('the keyword lists name what the language manual names', () => {
  const manual = fs.readFileSync(path.join(root, 'docs', 'language.md'), 'utf8');

  const mnemonics = tableRows(manualSection(manual, '### Mnemonic index')).map((c) => [c[1].replace(/`/g, ''), c[2]]);
  assert.deepEqual(sorted(lists.mnemonics.base), sorted(mnemonics.filter(([, set]) => set === 'base').map(([m]) => m)));
  assert.deepEqual(sorted(lists.mnemonics.dsp), sorted(mnemonics.filter(([, set]) => set === 'DSP').map(([m]) => m)));
  assert.equal(lists.mnemonics.base.length + lists.mnemonics.dsp.length, mnemonics.length);

  const registers = tableRows(manualSection(manual, '## 5. Registers')).map((c) => [expandNames(c[1]), c[4]]);
  const regs = (set) => sorted(registers.filter(([, s]) => s === set).flatMap(([names]) => names));
  assert.deepEqual(sorted(lists.registers.base), regs('base'));
  assert.deepEqual(sorted(lists.registers.dsp), regs('DSP'));

  const directives = tableRows(manualSection(manual, '## 7. Directives')).map((c) => c[1].replace(/[`.]/g, ''));
  assert.deepEqual(sorted(lists.directives), sorted(directives));
});

// ---- the comparison fails on a damaged grammar ----

// A copy of the grammar whose rule `key` (pattern `index` of it, if given)
// no longer names `name`.
function withoutName(key, index, name) {
  const copy = structuredClone(grammarJson);
  const rule = index === null ? copy.repository[key] : copy.repository[key].patterns[index];
  const before = rule.match;
  rule.match = before.replace(/\(\?i:([^)]*)\)/, (all, alts) => {
    const names = alts.split('|');
    assert.ok(names.includes(name), `${name} is not in ${key}`);
    return `(?i:${names.filter((n) => n !== name).join('|')})`;
  });
  assert.notEqual(rule.match, before);
  return copy;
}

async function problemsOf(grammarCopy) {
  return compareAll(await loadGrammar(grammarCopy)).problems;
}

test('the comparison fails when a keyword is missing from the grammar', async () => {
  const cases = [
    ['mnemonic', 0, 'move'],
    ['mnemonic', 1, 'macsd'],
    ['register', 0, 'r1'],
    ['register', 1, 'u1'],
    ['directive', null, 'org'],
    ['directive', null, 'endm'],
  ];
  for (const [key, index, name] of cases) {
    const problems = await problemsOf(withoutName(key, index, name));
    assert.ok(problems.length > 0, `a grammar without ${name} passed`);
    const pattern = new RegExp(`(^|[^A-Za-z0-9_])${name}([^A-Za-z0-9_]|$)`, 'i');
    assert.ok(problems.every((p) => pattern.test(p.split('\n')[1])), `a line without ${name} failed:\n${problems.join('\n')}`);
  }
});

test('the comparison fails when a rule is wrong', async () => {
  const damage = [
    ['hexadecimal numbers as 0X', (g) => (g.repository.number.patterns[0].match = g.repository.number.patterns[0].match.replace('0x', '0X'))],
    ['binary numbers after local labels', (g) => g.repository.number.patterns.splice(2, 0, g.repository.number.patterns.splice(1, 1)[0])],
    ['keywords case-sensitive', (g) => (g.repository.mnemonic.patterns[0].match = g.repository.mnemonic.patterns[0].match.replace('(?i:', '(?:'))],
    ['keywords inside names', (g) => (g.repository.register.patterns[0].match = g.repository.register.patterns[0].match.replace(/\(\?!\[[^\]]*\]\)$/, ''))],
    ['comments from #', (g) => (g.repository.comment.match = '#.*$')],
    ['strings ended by a backslash and quote', (g) => g.repository.string.patterns.splice(1, 1)],
    ['labels not at column 1', (g) => (g.repository['global-label'].match = g.repository['global-label'].match.slice(1))],
    ['no macro parameters', (g) => (g.repository.parameter.match = '\\\\@')],
  ];
  for (const [what, change] of damage) {
    const copy = structuredClone(grammarJson);
    change(copy);
    assert.notDeepEqual(copy, grammarJson, what);
    const problems = await problemsOf(copy);
    assert.ok(problems.length > 0, `a grammar with ${what} passed`);
  }
});
