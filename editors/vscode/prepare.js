'use strict';
// Run by the packaging tool before it packs the extension: copies the
// editor files kept once in editors/ (the TextMate grammar) into the
// extension's folder.
const fs = require('node:fs');
const path = require('node:path');

fs.mkdirSync(path.join(__dirname, 'syntaxes'), { recursive: true });
fs.copyFileSync(path.join(__dirname, '..', 'vorn.tmLanguage.json'), path.join(__dirname, 'syntaxes', 'vorn.tmLanguage.json'));
