'use strict';
// Loads a TextMate grammar into vscode-textmate with the Oniguruma WASM
// regex engine, the way an editor does, and tokenizes lines with it.
const fs = require('node:fs');
const path = require('node:path');
const vsctm = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

let onigLib = null;

// The WASM engine can be loaded once per process; every registry shares it.
function engine() {
  if (!onigLib) {
    const wasm = fs.readFileSync(path.join(path.dirname(require.resolve('vscode-oniguruma')), 'onig.wasm'));
    onigLib = oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength)).then(() => ({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }));
  }
  return onigLib;
}

// A grammar object (the parsed JSON) in a registry of its own, so that a
// changed copy is never served from an earlier registry's cache.
async function loadGrammar(grammarJson) {
  const text = JSON.stringify(grammarJson);
  const registry = new vsctm.Registry({
    onigLib: engine(),
    loadGrammar: async (scopeName) =>
      scopeName === grammarJson.scopeName ? vsctm.parseRawGrammar(text, 'grammar.json') : null,
  });
  const grammar = await registry.loadGrammar(grammarJson.scopeName);
  if (!grammar) throw new Error(`grammar ${grammarJson.scopeName} did not load`);
  return grammar;
}

// Tokenizes the lines in order (the state carries from line to line);
// returns for each line the scope list of each character.
function tokenizeLines(grammar, lines) {
  let state = vsctm.INITIAL;
  return lines.map((line) => {
    const result = grammar.tokenizeLine(line, state);
    state = result.ruleStack;
    const perChar = new Array(line.length);
    for (const t of result.tokens) {
      for (let i = t.startIndex; i < Math.min(t.endIndex, line.length); ++i) perChar[i] = t.scopes;
    }
    return perChar;
  });
}

module.exports = { loadGrammar, tokenizeLines };
