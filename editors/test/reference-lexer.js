'use strict';
// A hand-written lexer of one source line that says which scopes each
// character must carry, written from the rules of the source language (line
// layout by column 1, numbers, strings, character constants, local label
// references, keywords in any letter case) rather than from the grammar's
// regular expressions. The grammar tests tokenize the same lines with a real
// TextMate tokenizer and compare the two character by character.

const S = {
  comment: 'comment.line.semicolon.vorn',
  ignored: 'invalid.illegal.statement.vorn',
  string: 'string.quoted.double.vorn',
  escape: 'constant.character.escape.vorn',
  badEscape: 'invalid.illegal.escape.vorn',
  character: 'constant.character.vorn',
  hex: 'constant.numeric.hex.vorn',
  binary: 'constant.numeric.binary.vorn',
  decimal: 'constant.numeric.decimal.vorn',
  localRef: 'variable.other.label.local.vorn',
  label: 'entity.name.function.label.vorn',
  localLabel: 'entity.name.function.label.local.vorn',
  noColon: 'invalid.illegal.label.vorn',
  mnemonic: 'keyword.other.mnemonic.vorn',
  mnemonicDsp: 'keyword.other.mnemonic.dsp.vorn',
  register: 'variable.language.register.vorn',
  registerDsp: 'variable.language.register.dsp.vorn',
  directive: 'keyword.control.directive.vorn',
  parameter: 'variable.parameter.macro.vorn',
  macroName: 'entity.name.function.macro.vorn',
  operator: 'keyword.operator.vorn',
};

// Every scope the comparison looks at; other scopes (punctuation, the
// source scope) are not compared.
const TRACKED = new Set(Object.values(S));

const isLetter = (c) => /^[A-Za-z_]$/.test(c);
const isWordChar = (c) => c !== undefined && /^[A-Za-z0-9_]$/.test(c);
const isDigit = (c) => c !== undefined && c >= '0' && c <= '9';

// Sets of lower-case names from the keyword lists the generator writes.
function keywordSets(lists) {
  return {
    mnemonicsBase: new Set(lists.mnemonics.base),
    mnemonicsDsp: new Set(lists.mnemonics.dsp),
    registersBase: new Set(lists.registers.base),
    registersDsp: new Set(lists.registers.dsp),
    directives: new Set(lists.directives),
  };
}

// Length of a macro parameter reference (\@ or \NAME) at i, or 0.
function parameterLength(line, i) {
  if (line[i] !== '\\') return 0;
  if (line[i + 1] === '@') return 2;
  if (!isLetter(line[i + 1])) return 0;
  let j = i + 2;
  while (isWordChar(line[j])) ++j;
  return j - i;
}

function wordEnd(line, i) {
  while (isWordChar(line[i])) ++i;
  return i;
}

// Returns the spans of `line`: {start, end, scope}, end exclusive.
function lexLine(line, kw) {
  const spans = [];
  const span = (start, end, scope) => {
    if (end > start) spans.push({ start, end, scope });
  };
  const n = line.length;

  // A global label: a name (which may hold parameter references) and a
  // colon in column 1. The rest of the line is not assembled.
  {
    let i = 0;
    const parts = [];
    for (;;) {
      const p = parameterLength(line, i);
      if (p) {
        parts.push([i, i + p]);
        i += p;
      } else if (i === 0 ? isLetter(line[i]) : isWordChar(line[i])) {
        ++i;
      } else {
        break;
      }
    }
    if (i > 0 && line[i] === ':') {
      span(0, i, S.label);
      for (const [a, b] of parts) span(a, b, S.parameter);
      // After the colon: blanks, then anything up to a comment is a
      // statement the assembler refuses.
      let from = i + 1;
      while (from < n && (line[from] === ' ' || line[from] === '\t' || line[from] === '\r')) ++from;
      const semi = line.indexOf(';', from);
      const to = semi >= 0 ? semi : n;
      if (from < to) span(from, to, S.ignored);
      if (semi >= 0) span(semi, n, S.comment);
      return spans;
    }
  }

  let i = 0;
  if (isLetter(line[0])) {
    // A name in column 1 without its colon.
    const end = wordEnd(line, 1);
    if (line[end] !== ':' && line[end] !== '\\') span(0, end, S.noColon);
    i = end;
  } else if (isDigit(line[0]) && line[1] === ':') {
    span(0, 1, S.localLabel);
    i = 2;
  }
  statement(line, i, kw, span, true);
  return spans;
}

// Lexes from i to the end of the line (or, with `until`, to the first
// character for which until(i) holds); mnemonics only where `mnemonics`.
function statement(line, i, kw, span, mnemonics, until = () => false) {
  const n = line.length;
  while (i < n && !until(i)) {
    const c = line[i];
    if (c === ' ' || c === '\t') {
      ++i;
    } else if (c === ';') {
      span(i, n, S.comment);
      return n;
    } else if (c === '.') {
      const m = /^\.[ \t]*([A-Za-z_][A-Za-z0-9_]*)/.exec(line.slice(i));
      if (m && kw.directives.has(m[1].toLowerCase())) {
        span(i, i + m[0].length, S.directive);
        i += m[0].length;
        if (m[1].toLowerCase() === 'macro') i = macroDefinition(line, i, kw, span);
        if (m[1].toLowerCase() === 'irp') {
          // .irp PARAM, VALUE, ...
          const p = /^[ \t]+([A-Za-z_][A-Za-z0-9_]*)/.exec(line.slice(i));
          if (p) {
            span(i + p[0].length - p[1].length, i + p[0].length, S.parameter);
            i += p[0].length;
          }
        }
      } else {
        ++i;
      }
    } else if (c === '"') {
      i = string(line, i, span);
    } else if (c === "'") {
      const m = /^'(\\.|[^\\])'/.exec(line.slice(i));
      if (m) {
        span(i, i + m[0].length, S.character);
        if (m[1].length === 2) span(i + 1, i + 3, S.escape);
        i += m[0].length;
      } else {
        ++i;
      }
    } else if (isDigit(c)) {
      const start = i;
      let scope;
      if (c === '0' && line[i + 1] === 'x') {
        i += 2;
        while (i < n && /[0-9A-Fa-f]/.test(line[i])) ++i;
        scope = S.hex;
      } else if (c === '0' && line[i + 1] === 'b') {
        i += 2;
        while (line[i] === '0' || line[i] === '1') ++i;
        scope = S.binary;
      } else {
        while (isDigit(line[i])) ++i;
        scope = S.decimal;
        if (line[i] === 'f' || line[i] === 'b') {
          ++i;
          scope = S.localRef;
        }
      }
      span(start, i, scope);
    } else if (c === '\\') {
      const p = parameterLength(line, i);
      span(i, i + p, S.parameter);
      i += p || 1;
    } else if (isLetter(c)) {
      const end = wordEnd(line, i);
      const name = line.slice(i, end).toLowerCase();
      if (mnemonics && kw.mnemonicsBase.has(name)) span(i, end, S.mnemonic);
      else if (mnemonics && kw.mnemonicsDsp.has(name)) span(i, end, S.mnemonicDsp);
      else if (kw.registersBase.has(name)) span(i, end, S.register);
      else if (kw.registersDsp.has(name)) span(i, end, S.registerDsp);
      i = end;
    } else if (['<<', '>>', '<=', '>=', '==', '!=', '&&', '||'].some((op) => line.startsWith(op, i))) {
      span(i, i + 2, S.operator);
      i += 2;
    } else if ('-+*/%&|^~<>!'.includes(c)) {
      span(i, i + 1, S.operator);
      ++i;
    } else {
      ++i;
    }
  }
  return i;
}

// A string from its opening quote at i; returns the index after it. No
// escape hides the closing quote: a backslash right before it is a
// backslash character. A string left open ends with the line.
function string(line, i, span) {
  const n = line.length;
  const start = i++;
  while (i < n && line[i] !== '"') {
    if (line[i] !== '\\') {
      ++i;
    } else if (line[i + 1] === 'n' || line[i + 1] === '0') {
      span(i, i + 2, S.escape);
      i += 2;
    } else if (i + 1 === n || line[i + 1] === '"') {
      span(i, i + 1, S.escape);
      ++i;
    } else if (parameterLength(line, i)) {
      const p = parameterLength(line, i);
      span(i, i + p, S.parameter);
      i += p;
    } else {
      span(i, i + 2, S.badEscape);
      i += 2;
    }
  }
  if (i < n) ++i;  // the closing quote
  span(start, i, S.string);
  return i;
}

// After ".macro": the macro's name, then parameter names, each with an
// optional "=DEFAULT", up to a comment or the end of the line.
function macroDefinition(line, i, kw, span) {
  const n = line.length;
  const m = /^[ \t]+([A-Za-z_][A-Za-z0-9_]*)/.exec(line.slice(i));
  if (m) {
    span(i + m[0].length - m[1].length, i + m[0].length, S.macroName);
    i += m[0].length;
  }
  while (i < n && line[i] !== ';') {
    if (isLetter(line[i]) && !isWordChar(line[i - 1])) {
      const end = wordEnd(line, i);
      span(i, end, S.parameter);
      i = end;
      const d = /^[ \t]*=/.exec(line.slice(i));
      if (d) {
        i += d[0].length;
        i = statement(line, i, kw, span, false, (j) => line[j] === ',' || line[j] === ';');
      }
    } else {
      ++i;
    }
  }
  return i;
}

// The expected tracked scopes of every character of the line.
function expectedScopes(line, kw) {
  const perChar = Array.from({ length: line.length }, () => new Set());
  for (const s of lexLine(line, kw)) for (let i = s.start; i < s.end; ++i) perChar[i].add(s.scope);
  return perChar;
}

module.exports = { S, TRACKED, keywordSets, lexLine, expectedScopes };
