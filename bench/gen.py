#!/usr/bin/env python3
"""Writes benchmark sources: the same arguments always give the same file.

    gen.py program N [-o FILE]            a Vorn program of exactly N lines
    gen.py macro N [-o FILE]              a Vorn program whose macro of 100
                                          lines is invoked N / 100 times with
                                          varying arguments: its expansions
                                          are N lines (N a multiple of 100)
    gen.py macro-written-out N [-o FILE]  the same program with every
                                          invocation written out as the
                                          lines its expansion gives (\\@ the
                                          number of the expansion, 0, 1, ...)
                                          and no macro: the same code file
    gen.py labels N sorted|shuffled [-o FILE]
                                          N label lines L0000001: ... (in
                                          order, or shuffled with a fixed
                                          seed), each followed by a call of
                                          another of the labels
    gen.py x86 N [-o FILE]                an x86-64 program (GNU syntax) of
                                          exactly N lines, built like the
                                          Vorn program: functions, local
                                          labels, calls, data, comments
    gen.py twin N [-o FILE]               the small-block program of the
                                          core's targets: a label and nine
                                          instructions per block (".org 0"
                                          every 6,000 blocks), N / 10 blocks
    gen.py twin-x86 N [-o FILE]           its x86-64 twin, line for line
    gen.py pairs                          the (mnemonic, format) pairs the
                                          Vorn programs use, one a line

With --stats the line mix of the written program goes to stderr.

The Vorn program is a sequence of functions. Every function has a global
label, local labels with forward and backward branches to them, calls of
global labels before and after it, constants, and now and then a block of
data; every fourth function is written for the DSP instruction set. The
instructions are taken in turn from a list of every mnemonic with every
operand format it accepts, so each one occurs in every program of a few
thousand lines and more. The text memory holds 64K words and the data
memory 64K bytes: the generator follows the address of every line, and a
function that would not fit in what is left of the text memory starts a new
region with ".org 0" (a data line that would not fit, ".org 0x40"); a
branch that would still not reach its target becomes a call, whose 16-bit
target always fits. The program assembles without errors.
"""

import argparse
import re
import sys

MASK64 = (1 << 64) - 1


class Rng:
    """splitmix64: small, and the same on every Python version."""

    def __init__(self, seed):
        self.state = seed & MASK64

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK64
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def range(self, lo, hi):  # lo..hi inclusive
        return lo + self.below(hi - lo + 1)

    def pick(self, seq):
        return seq[self.below(len(seq))]

    def chance(self, percent):
        return self.below(100) < percent

    def shuffle(self, seq):
        for i in range(len(seq) - 1, 0, -1):
            j = self.below(i + 1)
            seq[i], seq[j] = seq[j], seq[i]


# ---------------------------------------------------------------------------
# The Vorn instruction repertoire

CONDITIONAL = ["brcr", "brge", "brgt", "brhi", "brlc", "brle", "brlo", "brls",
               "brnc", "brng", "brno", "brnz", "brof", "brps", "brzr"]
SHIFT_BIT = ["shlz", "shru", "shlf", "shrs", "btcl", "btst", "bttg"]
MAC = ["mlnsd", "mlhsd", "massd", "macsd", "msnsd", "mshsd", "msssd", "msasd"]

# Mnemonic -> operand formats, for the base set and for the DSP set only.
BASE_FORMATS = {
    "absl": [6, 7], "adcf": [6, 7], "addc": [7, 8], "addh": [11],
    "addt": [7, 8, 11], "andb": [7, 8, 11], "bral": [3],
    "btcl": [7, 8, 11, 12], "btst": [7, 8, 11, 12], "bttg": [7, 8, 11, 12],
    "btts": [7, 11], "clie": [0], "clzr": [6, 7], "cmpc": [7], "comp": [7, 11],
    "cpcf": [6], "invt": [6, 7], "iorb": [7, 8, 11], "jpsr": [0, 3], "jump": [0],
    "ldbt": [11, 16, 18, 20, 22, 24, 26, 28, 30],
    "ldsh": [11, 16, 18, 20, 22, 24, 26, 28, 30],
    "mfdp": [6], "mfsr": [10], "mlcu": [11], "mlhs": [7, 8], "mlhu": [7, 8],
    "move": [7, 11], "mtdp": [6], "mtsr": [9, 13], "mult": [7, 8], "mvsr": [11],
    "negt": [6, 7], "rsie": [0], "rspc": [0], "rtir": [0], "rtsr": [0],
    "sbcf": [6, 7], "scie": [0], "shlf": [7, 8, 11, 12], "shlz": [7, 8, 11, 12],
    "shrs": [7, 8, 11, 12], "shru": [7, 8, 11, 12],
    "stbt": [15, 17, 19, 21, 23, 25, 27, 29, 31],
    "stie": [0], "stop": [0],
    "stsh": [15, 17, 19, 21, 23, 25, 27, 29, 31],
    "subc": [7, 8], "subf": [7, 8, 11], "svpc": [0], "sxbt": [6, 7],
    "sxsh": [6, 7], "xorb": [7, 8, 11],
}
for _m in CONDITIONAL:
    BASE_FORMATS[_m] = [3, 4]
DSP_FORMATS = {"addsd": [7, 8], "subsd": [7, 8], "clipd": [6, 7], "clshd": [6, 7],
               "clubd": [6, 7]}
for _m in MAC:
    DSP_FORMATS[_m] = [12, 32, 33, 34]

CONST4 = {"shlz", "shru", "shlf", "shrs", "btcl", "btst", "bttg", "btts"}
CONST8 = {"subf", "addt", "addh", "mlcu", "andb", "iorb", "xorb"}
CONST10S = {"move", "mvsr", "comp"}

SREG_BASE = ["cc", "cs", "lc", "sa", "ia", "ta", "id", "u0"]
SREG_DSP = SREG_BASE + ["ep", "u1", "u2", "u3", "ae0", "ae1", "ae2", "ae3"]
LIST_BYTE = "02345671CD"
LIST_SHORT = "S2345679AB"
# Data labels of the program head, all below address 1024 (the reach of a
# direct address).
HEAD_TABLES = 8


def reg(rng):
    return "r" + "0123456789abcdef"[rng.below(16)]


def hreg(rng):
    return "r" + "89abcdef"[rng.below(8)]


def lreg(rng):
    return "r" + str(rng.below(8))


def acc(rng):
    return "r" + str(rng.range(4, 7))


def reglist(rng, alphabet):
    chars = [c for c in alphabet if rng.chance(40)]
    return '"' + "".join(chars) + '"'


class Expr:
    """Writes a value as a number or a small expression of the same value."""

    def __init__(self, rng):
        self.rng = rng
        self.consts = []  # (name, value) of constants defined so far

    def write(self, v):
        rng = self.rng
        k = rng.below(10)
        if v < 0:
            return "-" + str(-v) if k < 7 else "-(%d)" % -v
        if k < 4:
            return str(v)
        if k < 6:
            return "0x%X" % v
        if k == 6 and v < 64:
            return "0b" + format(v, "b")
        if k == 7 and 65 <= v <= 90:
            return "'%c'" % v
        if k == 7 and v >= 2 and v % 2 == 0:
            return "%d*2" % (v // 2)
        if k == 8 and self.consts:
            name, c = rng.pick(self.consts)
            if c <= v:
                return "%s+%d" % (name, v - c)
            return "%s-%d" % (name, c - v)
        if k == 9 and v >= 8:
            return "(%d+%d)" % (v - 5, 5)
        return str(v)


def operands(rng, ex, m, f, dsp, tables):
    """Operand field of mnemonic m in format f (not branches, not calls)."""
    if f == 0:
        return ""
    if f == 6:
        return reg(rng)
    if f == 7:
        return "%s, %s" % (reg(rng), reg(rng))
    if f == 8:
        return "%s, %s, %s" % (reg(rng), reg(rng), reg(rng))
    if f == 9:
        return "%s, %s" % (reg(rng), rng.pick(SREG_DSP if dsp else SREG_BASE))
    if f == 10:
        return "%s, %s" % (rng.pick(SREG_DSP if dsp else SREG_BASE), reg(rng))
    if f == 11:
        if m in CONST4:
            v = ex.write(rng.range(0, 15))
        elif m in CONST8:
            v = ex.write(rng.range(0, 255))
        elif m in CONST10S:
            v = ex.write(rng.range(-512, 511))
        else:  # ldbt, ldsh: a direct address
            v = data_address(rng, ex, tables)
        return "%s, %s" % (v, reg(rng))
    if f == 12:
        if m in MAC:
            return "%s, %s, %s" % (ex.write(2 * rng.range(0, 127)), reg(rng), acc(rng))
        return "%s, %s, %s" % (ex.write(rng.range(0, 15)), reg(rng), reg(rng))
    if f == 13:
        sr = rng.pick(SREG_DSP if dsp else SREG_BASE)
        v = rng.range(-512, 511) if sr.startswith("u") else rng.range(0, 1023)
        return "%s, %s" % (ex.write(v), sr)
    if f == 15:
        return "%s, %s" % (reg(rng), data_address(rng, ex, tables))
    if f in (16, 18, 20, 22, 24, 26):  # loads: address, then register
        return "%s, %s" % (address_mode(rng, ex, f), reg(rng))
    if f in (17, 19, 21, 23, 25, 27):  # stores: register, then address
        return "%s, %s" % (reg(rng), address_mode(rng, ex, f - 1))
    if f in (28, 29, 30, 31):
        lst = reglist(rng, LIST_BYTE if m.endswith("bt") else LIST_SHORT)
        an = hreg(rng)
        return {28: "(%s)+, %s" % (an, lst), 29: "%s, (%s)+" % (lst, an),
                30: "-(%s), %s" % (an, lst), 31: "%s, -(%s)" % (lst, an)}[f]
    if f == 32:
        return "(%s, u%d)*, %s, %s" % (hreg(rng), rng.below(4), reg(rng), acc(rng))
    if f == 33:
        upd = rng.pick([-16, -14, -12, -10, -8, -6, -4, -2, 2, 4, 6, 8, 10, 12, 14, 16])
        return "(%s, %s)*, %s, %s" % (hreg(rng), ex.write(upd), reg(rng), acc(rng))
    if f == 34:
        return "(%s, %s), %s, %s" % (ex.write(2 * rng.range(0, 15)), hreg(rng), reg(rng),
                                     acc(rng))
    raise ValueError("no operands for %s format %d" % (m, f))


def address_mode(rng, ex, f):
    an = hreg(rng)
    if f == 16:
        return "(%s)" % an
    if f == 18:
        return "(%s)+" % an
    if f == 20:
        return "-(%s)" % an
    if f == 22:
        return "(%s)*" % an
    if f == 24:
        return "(%s, %s)" % (ex.write(rng.range(-128, 127)), an)
    return "(%s, %s)" % (lreg(rng), an)  # 26


def data_address(rng, ex, tables):
    """A direct data address: a table of the program head, or a number."""
    if rng.chance(70):
        name, size = tables[rng.below(len(tables))]
        off = rng.below(size)
        return name if off == 0 else "%s+%d" % (name, off)
    return ex.write(rng.range(0, 1023))


def repertoire(dsp):
    table = dict(BASE_FORMATS)
    if dsp:
        table.update(DSP_FORMATS)
    return [(m, f) for m in sorted(table) for f in table[m]]


# ---------------------------------------------------------------------------
# The Vorn program

class Line:
    """One source line; `words` is its size in the text section."""

    __slots__ = ("text", "words", "local", "ref", "branch", "comment")

    def __init__(self, text, words=0):
        self.text = text
        self.words = words
        self.local = None    # local label digit defined in column 1
        self.ref = None      # (label key, mnemonic, format) of a branch
        self.branch = None
        self.comment = None


COMMENTS = ["next element", "loop counter", "advance the pointer", "keep the flags",
            "scale", "saturate", "restore", "accumulate", "clear the carry", "pointer",
            "swap halves", "byte count"]


class VornProgram:
    def __init__(self, n, seed=20240611):
        self.n = n
        self.rng = Rng(seed)
        self.ex = Expr(self.rng)
        self.address = 0           # text word address, modulo 64K
        self.data_address = 0      # next data byte
        self.in_text = True
        self.func = 0
        self.locals_defined = [0] * 10   # per digit: definitions so far
        self.next_digit = 1
        # Both lists in a fixed shuffled order, so that every function mixes
        # kinds of instructions.
        self.base_list = repertoire(False)
        self.dsp_list = [p for p in repertoire(True) if p[0] in DSP_FORMATS]
        Rng(7).shuffle(self.base_list)
        Rng(8).shuffle(self.dsp_list)
        self.base_at = 0
        self.dsp_at = 0
        self.used = set()
        self.tables = []           # (name, bytes) of the head's data tables
        self.out = []

    # -- helpers --
    def emit(self, line):
        self.out.append(line)

    def digit(self):
        # Digits 1..9: "0b" would read as a binary number.
        d = self.next_digit
        self.next_digit = d % 9 + 1
        self.locals_defined[d] += 1
        # The generated names of local labels have four digit positions.
        if self.locals_defined[d] > 9999:
            sys.exit("gen.py: program too long for 9 x 9999 local labels")
        return d

    def plain(self, m, f, dsp):
        line = Line("        %s %s" % (m, operands(self.rng, self.ex, m, f, dsp, self.tables)), 1)
        line.text = line.text.rstrip()
        self.used.add((m, f))
        return line

    def take(self, dsp):
        """The next (mnemonic, format) in turn; DSP functions mix in the DSP ones."""
        if dsp and self.rng.chance(40):
            p = self.dsp_list[self.dsp_at % len(self.dsp_list)]
            self.dsp_at += 1
        else:
            p = self.base_list[self.base_at % len(self.base_list)]
            self.base_at += 1
        return p

    # -- parts --
    def head(self):
        e = self.emit
        rng = self.rng
        e(Line("; Benchmark program of %d lines, written by bench/gen.py." % self.n))
        e(Line("; Functions with local loops, calls, constants and data tables."))
        e(Line(""))
        for name, value in (("NBUF", 16), ("STEP", 2), ("MASK", 0x3F), ("LIMIT", 500)):
            e(Line("        .set %s, %d" % (name, value)))
            self.ex.consts.append((name, value))
        e(Line("        .set TOP, LIMIT+NBUF*2       ; derived constant"))
        self.ex.consts.append(("TOP", 532))
        e(Line(""))
        e(Line("        .data"))
        e(Line("        .org 0x40"))
        self.data_address = 0x40
        for i in range(HEAD_TABLES):
            name = "tbl_%d" % i
            e(Line("%s:" % name))
            kind = i % 4
            if kind == 0:
                vals = [rng.range(0, 255) for _ in range(8)]
                e(Line("        .byte " + ", ".join(str(v) for v in vals)))
                size = 8
            elif kind == 1:
                vals = [rng.range(0, 0xFFFF) for _ in range(4)]
                e(Line("        .short " + ", ".join("0x%04X" % v for v in vals)))
                size = 8
            elif kind == 2:
                e(Line("        .long %d, %d" % (rng.range(0, 1 << 30), rng.range(0, 1000))))
                size = 8
            else:
                e(Line('        .asciz "table %d\\n"' % i))
                size = 9
            e(Line("        .p2align 2"))
            size = (size + 3) & ~3
            self.data_address += size
            self.tables.append((name, size))
        e(Line(""))
        e(Line("        .text"))
        self.in_text = True

    def function(self):
        """One function: returns its lines (not yet emitted)."""
        rng = self.rng
        k = self.func
        self.func += 1
        dsp = k % 4 == 3
        name = "fn_%05d" % k
        lines = []
        if rng.chance(50):
            lines.append(Line("; ---- %s%s ----" % (name, " (DSP)" if dsp else "")))
        lines.append(Line("%s:" % name))
        if dsp:
            lines.append(Line('        .isa "dsp"' if k % 8 == 3 else "        .isa dsp"))
        if rng.chance(30):
            cname = "K_%05d" % k
            value = rng.range(0, 15)
            lines.append(Line("        .set %s, %d" % (cname, value)))
            self.ex.consts.append((cname, value))
            if len(self.ex.consts) > 64:
                del self.ex.consts[5:6]  # keep the head's constants and recent ones

        # The body: blocks of instructions, each starting with a local label;
        # branches go to the labels of this function.
        nblocks = rng.range(2, 3)
        digits = [self.digit() for _ in range(nblocks)]
        body = []
        for b in range(nblocks):
            count = rng.range(4, 12)
            for j in range(count):
                m, f = self.take(dsp)
                if m == "bral" or (m in CONDITIONAL and f in (3, 4)):
                    # Back to this block's label, or from the label line
                    # itself to a neighbouring block.
                    if j > 0:
                        target = b
                    else:
                        target = b + 1 if b + 1 < nblocks else b - 1
                    line = self.branch_line(("local", target), dsp, mnemonic=m, fmt=f)
                elif m == "jpsr" and f == 3:
                    callee = "fn_%05d" % self.rng.below(k) if k > 0 else name + "_x"
                    line = Line("        jpsr %s" % callee, 1)
                    self.used.add((m, f))
                else:
                    line = self.plain(m, f, dsp)
                if j == 0:
                    line.local = digits[b]
                if rng.chance(12):
                    line.comment = rng.pick(COMMENTS)
                body.append(line)
            # A branch back to the start of the block, or ahead to the next.
            body.append(self.branch_line(("local", b), dsp))
            if b + 1 < nblocks and rng.chance(60):
                body.append(self.branch_line(("local", b + 1), dsp))
            if rng.chance(15):
                body.append(Line(""))
        lines += body
        # Calls: backward to the previous function, forward to the exit.
        if k > 0:
            prev = "fn_%05d" % rng.below(k)
            lines.append(Line("        jpsr %s" % prev, 1))
        lines.append(Line("        jpsr %s_x" % name, 1))
        self.used.add(("jpsr", 3))
        if rng.chance(30):
            m = rng.pick(CONDITIONAL)
            lines.append(self.branch_line(("global", name + "_x"), dsp, mnemonic=m))
        lines.append(Line("%s_x:" % name))
        lines.append(Line("        rtsr", 1))
        self.used.add(("rtsr", 0))
        if rng.chance(10):
            # A word of data in the text section.
            lines.append(Line(rng.pick(["        .long 0x12345", "        .short 0x0FF0",
                                        "        .byte 7", '        .ascii "w"']), 1))
        if dsp:
            lines.append(Line("        .isa base"))
        if rng.chance(25):
            lines += self.data_block(k)
        if rng.chance(50):
            lines.append(Line(""))
        return lines

    def branch_line(self, target, dsp, mnemonic=None, fmt=None):
        rng = self.rng
        if mnemonic is None:
            mnemonic = "bral" if rng.chance(12) else rng.pick(CONDITIONAL)
        if fmt is None:
            fmt = 3 if mnemonic == "bral" or rng.chance(50) else 4
        line = Line("", 1)
        line.ref = target
        line.branch = (mnemonic, fmt, rng.pick(["t", "f"]))
        return line

    def data_block(self, k):
        rng = self.rng
        name = "dat_%05d" % k
        lines = [Line("        .data"), Line("%s:" % name)]
        for _ in range(rng.range(1, 3)):
            kind = rng.below(6)
            if kind == 0:
                vals = [str(rng.range(0, 255)) for _ in range(rng.range(1, 6))]
                text, size = "        .byte " + ", ".join(vals), len(vals)
            elif kind == 1:
                text, size = "        .short 0x%04X, fn_%05d" % (rng.range(0, 0xFFFF), k), 4
            elif kind == 2:
                text, size = "        .long fn_%05d_x, %s" % (k, name), 8
            elif kind == 3:
                text = '        .ascii "msg %d"' % k
                size = len("msg %d" % k)
            elif kind == 4:
                text, size = '        .asciz "err\\n"', 5
            else:
                n = rng.range(1, 2)
                text = "        .p2align %d" % n
                size = -self.data_address % (1 << n)
            if self.data_address + size > 0x10000:
                # The data memory is full: a new region low in it.
                lines.append(Line("        .org 0x40"))
                self.data_address = 0x40
                if text.startswith("        .p2align"):
                    size = 0  # 0x40 is aligned
            lines.append(Line(text))
            self.data_address += size
        lines.append(Line("        .text"))
        return lines

    def resolve(self, lines):
        """Sets the addresses and writes the branches of one function."""
        addr = self.address
        where = {}        # label key -> address
        at = []
        block = -1
        for ln in lines:
            at.append(addr)
            if ln.local is not None:
                block += 1
                where[("local", block)] = addr
            if ln.text.endswith(":") and not ln.text.startswith(" "):
                where[("global", ln.text[:-1])] = addr
            addr = (addr + ln.words) & 0xFFFF
        for i, ln in enumerate(lines):
            if ln.ref is not None:
                self.write_branch(lines, ln, i, at[i], where[ln.ref])
            if ln.local is not None:
                ln.text = "%d:%s" % (ln.local, ln.text[2:])
            if ln.comment:
                ln.text = "%-32s; %s" % (ln.text, ln.comment)
        self.address = addr
        return lines

    def write_branch(self, lines, ln, i, here, target):
        """The text of branch line i at address `here` to `target`."""
        kind, key = ln.ref
        if kind == "local":
            digit = self.digit_of(lines, key)
            label = "%d%s" % (digit, "b" if self.before(lines, key, i) else "f")
        else:
            label = key
        m, f, cond = ln.branch
        dist = target - here  # both modulo 64K: what the assembler computes
        reach = 8191 if m == "bral" else 511
        if -reach - 1 <= dist <= reach:
            ln.text = "        %s %s" % (m, label) + (", " + cond if f == 4 else "")
            self.used.add((m, f))
        else:  # across the wrap at 64K: a call reaches every address
            ln.text = "        jpsr %s" % label

    @staticmethod
    def digit_of(lines, block):
        n = -1
        for ln in lines:
            if ln.local is not None:
                n += 1
                if n == block:
                    return ln.local
        raise KeyError(block)

    @staticmethod
    def before(lines, block, i):
        n = -1
        for j, ln in enumerate(lines):
            if ln.local is not None:
                n += 1
                if n == block:
                    return j < i
        return False

    def build(self):
        self.head()
        tail = 3
        while True:
            used = set(self.used)
            fn = self.function()
            words = sum(ln.words for ln in fn)
            if self.address + words > 0x10000 - tail:
                # Not enough text memory left: a new region from word 0.
                fn.insert(0, Line("        .org 0"))
                self.address = 0
            if len(self.out) + len(fn) + tail > self.n:
                self.used = used  # the function is dropped
                break
            for ln in self.resolve(fn):
                self.emit(ln)
        # Exactly n lines: comments and blank lines, then the end.
        while len(self.out) < self.n - 2:
            self.emit(Line("; padding to %d lines" % self.n if len(self.out) % 2 else ""))
        self.emit(Line("; end of program"))
        self.emit(Line("        stop", 1))
        return [ln.text for ln in self.out[: self.n]]


def vorn_program(n):
    if n < 40:
        sys.exit("gen.py: a program needs at least 40 lines")
    prog = VornProgram(n)
    return prog.build(), prog


# ---------------------------------------------------------------------------
# The macro programs

MACRO_NAME = "kernel"
MACRO_BODY_LINES = 100
# Parameters of the macro and their defaults (None: none).
MACRO_PARAMETERS = [("RA", None), ("RB", None), ("K", None), ("SH", None), ("PTR", "r8"),
                    ("TBL", "tbl_0")]
GENERAL_REG = re.compile(r"\br[0-9a-f]\b")
ADDRESS_REG = re.compile(r"\br[89a-f](?=\))")  # An in (An), (An)+, -(An), (An)*, (e, An)


def substitute(line, values, number):
    """`line` with \\NAME replaced by its value and \\@ by `number`, as the
    assembler expands a body line; a backslash before anything else stays."""
    out = []
    i = 0
    while True:
        bs = line.find("\\", i)
        if bs < 0:
            out.append(line[i:])
            return "".join(out)
        out.append(line[i:bs])
        i = bs + 1
        if line.startswith("@", i):
            out.append(str(number))
            i += 1
            continue
        end = i
        while end < len(line) and (line[end].isalnum() or line[end] == "_"):
            end += 1
        name = line[i:end]
        if name and name in values:
            out.append(values[name])
            i = end
        else:
            out.append("\\")


class MacroProgram(VornProgram):
    """One macro of 100 body lines, invoked n / 100 times with varying
    arguments; or (written_out) the same program with every invocation
    replaced by the lines its expansion gives, and no macro definition.

    The body is instructions of the base set, one word each, whose operands
    are partly the macro's parameters: registers (RA, RB, the address
    register PTR), an 8-bit constant K, a shift count SH and a data table
    TBL (as TBL+offset too). It has two labels made unique by \\@, top\\@
    (a backward branch at the end of the body goes to it) and skip\\@ (a
    forward branch goes to it), and a local label with a backward branch.
    An expansion is 98 words: an invocation that would not fit in what is
    left of the text memory is preceded by ".org 0".
    """

    def __init__(self, n, written_out, seed=20240611):
        super().__init__(n, seed)
        self.written_out = written_out

    def parametrize(self, m, f, ops):
        """The operand field `ops` of m in format f with some of its
        registers, constants and addresses replaced by parameters."""
        rng = self.rng

        def general(match):
            return rng.pick(["\\RA", "\\RB"]) if rng.chance(45) else match.group(0)

        def direct(text):
            if not rng.chance(50):
                return text
            off = rng.below(8)
            return "\\TBL" if off == 0 else "\\TBL+%d" % off

        if f in (6, 7, 8, 9, 10):
            return GENERAL_REG.sub(general, ops)
        if f == 11:
            v, r = ops.rsplit(", ", 1)
            if m in CONST4:
                v = "\\SH" if rng.chance(50) else v
            elif m in CONST8 or m in CONST10S:
                v = "\\K" if rng.chance(50) else v
            elif m in ("ldbt", "ldsh"):
                v = direct(v)
            return "%s, %s" % (v, GENERAL_REG.sub(general, r))
        if f == 12 and m not in MAC:
            v, rest = ops.split(", ", 1)
            return "%s, %s" % ("\\SH" if rng.chance(50) else v, GENERAL_REG.sub(general, rest))
        if f == 15:
            r, a = ops.split(", ", 1)
            return "%s, %s" % (GENERAL_REG.sub(general, r), direct(a))
        if 16 <= f <= 31 and f not in (26, 27):
            # The address register, and (loads and stores of one register)
            # the data register.
            if rng.chance(60):
                ops = ADDRESS_REG.sub(lambda _: "\\PTR", ops, count=1)
            if f <= 25:
                if f % 2 == 0:
                    a, r = ops.rsplit(", ", 1)
                    return "%s, %s" % (a, GENERAL_REG.sub(general, r))
                r, a = ops.split(", ", 1)
                return "%s, %s" % (GENERAL_REG.sub(general, r), a)
        return ops

    def body(self):
        """The 100 lines of the macro body."""
        rng = self.rng
        lines = []
        top_at, skip_at, local_at = 3, 60, 30
        fwd_at, back_local_at = 20, 45
        while len(lines) < MACRO_BODY_LINES - 1:
            i = len(lines)
            if i == top_at:
                lines.append("top\\@:")
                continue
            if i == skip_at:
                lines.append("skip\\@:")
                continue
            if i == fwd_at:
                lines.append("        brzr skip\\@, %s" % rng.pick(["t", "f"]))
                continue
            if i == back_local_at:
                lines.append("        brnz 1b")
                continue
            m, f = self.take(False)
            if m == "bral" or (m in CONDITIONAL and f in (3, 4)) or (m == "jpsr" and f == 3):
                continue  # branches and calls only to the labels above
            ops = self.parametrize(m, f, operands(rng, self.ex, m, f, False, self.tables))
            text = ("        %s %s" % (m, ops)).rstrip()
            if i == local_at:
                text = "1:" + text[2:]
            elif rng.chance(12):
                text = "%-32s; %s" % (text, rng.pick(COMMENTS))
            self.used.add((m, f))
            lines.append(text)
        lines.append("        brnz top\\@")
        return lines

    def arguments(self):
        """The argument field of one invocation, and the value of every
        parameter it gives."""
        rng = self.rng
        values = {"RA": reg(rng), "RB": reg(rng), "K": self.ex.write(rng.range(0, 255)),
                  "SH": self.ex.write(rng.range(0, 15)), "PTR": hreg(rng),
                  "TBL": self.tables[rng.below(len(self.tables))][0]}
        args = [values[p] for p, _ in MACRO_PARAMETERS]
        k = rng.below(10)
        if k < 2:    # both defaults
            args = args[:4]
        elif k < 4:  # the default table
            args = args[:5]
        elif k == 4:  # the default address register, by an empty argument
            args[4] = ""
        for i, (p, default) in enumerate(MACRO_PARAMETERS):
            if i >= len(args) or args[i] == "":
                values[p] = default
        field = ", ".join(args)
        return field, values

    def build(self):
        self.head()
        self.out[0] = Line("; Benchmark program: a macro of %d lines expanded %d times%s, written by "
                           "bench/gen.py." % (MACRO_BODY_LINES, self.n // MACRO_BODY_LINES,
                                              " (written out)" if self.written_out else ""))
        self.out[1] = Line("; Registers, constants, an address register and a data table as arguments.")
        body = self.body()
        words = MACRO_BODY_LINES - 2  # all but the two label lines
        if not self.written_out:
            params = ", ".join(p if d is None else "%s=%s" % (p, d) for p, d in MACRO_PARAMETERS)
            self.emit(Line("        .macro %s %s" % (MACRO_NAME, params)))
            for text in body:
                self.emit(Line(text))
            self.emit(Line("        .endm"))
            self.emit(Line(""))
        address = 0
        for k in range(self.n // MACRO_BODY_LINES):
            field, values = self.arguments()
            if address + words > 0x10000 - 1:  # room for the last stop
                self.emit(Line("        .org 0"))
                address = 0
            if self.written_out:
                for text in body:
                    self.emit(Line(substitute(text, values, k)))
            else:
                self.emit(Line("        %s %s" % (MACRO_NAME, field)))
            address += words
        self.emit(Line("; end of program"))
        self.emit(Line("        stop", 1))
        return [ln.text for ln in self.out]


def macro_program(n, written_out):
    if n < MACRO_BODY_LINES or n % MACRO_BODY_LINES:
        sys.exit("gen.py: the expanded lines must be a multiple of %d" % MACRO_BODY_LINES)
    prog = MacroProgram(n, written_out)
    return prog.build(), prog


# ---------------------------------------------------------------------------
# The symbol-table programs

def label_program(n, order):
    """n label lines, each followed by a call of another label.

    Label i calls a label drawn at random (fixed seed), defined before or
    after it; both orders hold the same pairs of lines, so they differ only
    in the order in which the labels are defined.
    """
    rng = Rng(4242)
    pairs = []
    for i in range(1, n + 1):
        target = rng.below(n) + 1
        pairs.append("L%07d:\n        jpsr L%07d" % (i, target))
    if order == "shuffled":
        Rng(12345).shuffle(pairs)
    # Each call is a word: the text memory holds 64K of them, so every 64K
    # calls start a new region at word 0.
    for at in range(len(pairs) - len(pairs) % 65536, 0, -65536):
        if at < len(pairs):
            pairs.insert(at, "        .org 0")
    head = ["; %d labels in %s order, written by bench/gen.py" % (n, order)]
    return head + pairs


# ---------------------------------------------------------------------------
# The x86-64 program

X86_REGS = ["%rax", "%rbx", "%rcx", "%rdx", "%rsi", "%rdi", "%r8", "%r9", "%r10", "%r11"]
X86_REGS32 = ["%eax", "%ebx", "%ecx", "%edx", "%esi", "%edi", "%r8d", "%r9d"]
X86_JCC = ["jne", "je", "jl", "jge", "jb", "jae", "jg", "jle", "js", "jns"]


def x86_instruction(rng, tables):
    r, r2 = rng.pick(X86_REGS), rng.pick(X86_REGS)
    e = rng.pick(X86_REGS32)
    k = rng.below(16)
    if k == 0:
        return "movq %s, %s" % (r, r2)
    if k == 1:
        return "movl $%d, %s" % (rng.range(0, 100000), e)
    if k == 2:
        return "addq %s, %s" % (r, r2)
    if k == 3:
        return "subl $%d, %s" % (rng.range(1, 255), e)
    if k == 4:
        return "andl $0x%X, %s" % (rng.range(0, 0xFFFF), e)
    if k == 5:
        return "xorq %s, %s" % (r, r2)
    if k == 6:
        return "shlq $%d, %s" % (rng.range(1, 31), r)
    if k == 7:
        return "imulq %s, %s" % (r, r2)
    if k == 8:
        return "movq %d(%s), %s" % (8 * rng.range(0, 64), r, r2)
    if k == 9:
        return "movl %s, %d(%%rsp)" % (e, 4 * rng.range(0, 32))
    if k == 10:
        return "leaq %s(%%rip), %s" % (rng.pick(tables), r)
    if k == 11:
        return "movzbl (%s,%s,1), %s" % (r, r2, e)
    if k == 12:
        return "cmpq $%d, %s" % (rng.range(0, 1000), r)
    if k == 13:
        return "incq %s" % r
    if k == 14:
        return "testl %s, %s" % (e, e)
    return "orq $%d, %s" % (rng.range(0, 127), r)


def x86_program(n, seed=20240611):
    """Built like the Vorn program, with the same kinds of lines."""
    if n < 40:
        sys.exit("gen.py: a program needs at least 40 lines")
    rng = Rng(seed)
    out = ["# Benchmark program of %d lines, written by bench/gen.py." % n,
           "# Functions with local loops, calls, constants and data tables.", ""]
    for name, value in (("NBUF", 16), ("STEP", 2), ("MASK", 0x3F), ("LIMIT", 500)):
        out.append("        .set %s, %d" % (name, value))
    out.append("        .set TOP, LIMIT+NBUF*2       # derived constant")
    out += ["", "        .data", "        .p2align 6"]
    tables = []
    for i in range(HEAD_TABLES):
        name = "tbl_%d" % i
        tables.append(name)
        out.append("%s:" % name)
        out.append("        .byte " + ", ".join(str(rng.range(0, 255)) for _ in range(8)))
        out.append("        .p2align 2")
    out += ["", "        .text"]
    k = 0
    while True:
        fn = []
        name = "fn_%05d" % k
        if rng.chance(50):
            fn.append("# ---- %s ----" % name)
        fn.append("        .globl %s" % name if k % 4 == 3 else "        .p2align 4")
        fn.append("%s:" % name)
        if rng.chance(30):
            fn.append("        .set K_%05d, %d" % (k, rng.range(0, 15)))
        nblocks = rng.range(2, 3)
        for b in range(nblocks):
            for j in range(rng.range(4, 12)):
                ins = "        " + x86_instruction(rng, tables)
                if j == 0:
                    ins = "%d:%s" % (b + 1, ins[2:])
                if rng.chance(12):
                    ins = "%-32s# %s" % (ins, rng.pick(COMMENTS))
                fn.append(ins)
            fn.append("        %s %db" % (rng.pick(X86_JCC), b + 1))
            if b + 1 < nblocks and rng.chance(60):
                fn.append("        %s %df" % (rng.pick(X86_JCC), b + 2))
            if rng.chance(15):
                fn.append("")
        if k > 0:
            fn.append("        call fn_%05d" % rng.below(k))
        fn.append("        call %s_x" % name)
        if rng.chance(30):
            fn.append("        %s %s_x" % (rng.pick(X86_JCC), name))
        fn.append("%s_x:" % name)
        fn.append("        ret")
        if rng.chance(10):
            fn.append("        .long 0x12345")
        if rng.chance(25):
            fn += ["        .data", "dat_%05d:" % k,
                   "        .byte %d, %d, %d" % (rng.range(0, 255), rng.range(0, 255), k % 256),
                   "        .quad %s" % name, "        .text"]
        if rng.chance(50):
            fn.append("")
        if len(out) + len(fn) + 3 > n:
            break
        out += fn
        k += 1
    while len(out) < n - 2:
        out.append("# padding to %d lines" % n if len(out) % 2 else "")
    out += ["# end of program", "        hlt"]
    return out[:n]


# ---------------------------------------------------------------------------

def line_mix(lines, comment):
    mix = {"blank": 0, "comment": 0, "label": 0, "directive": 0, "instruction": 0}
    for t in lines:
        s = t.strip()
        if not s:
            mix["blank"] += 1
        elif s.startswith(comment):
            mix["comment"] += 1
        elif s.endswith(":") and not t.startswith(" "):
            mix["label"] += 1
        elif s.startswith("."):
            mix["directive"] += 1
        else:
            mix["instruction"] += 1
    return mix


# The small-block program and its x86-64 twin: the same nine instructions
# in every block, the constants varying, so that both assemblers do the same
# work per line.
TWIN_VORN = ["        addt r1, r2, r3", "        move {c}, r3", "        ldsh (r3, r9), r4",
             "        stsh r2, (r9)+", "        brnz {lab}", "        shlz 3, r4, r5",
             "        mtsr r3, cc", "        jpsr 0x1234", "        ldbt (127, r8), r1   ; load"]
TWIN_X86 = ["\taddl %eax, %ebx", "\tmovl $5, %ecx", "\tmovw (%rsi,%rdi), %ax",
            "\tmovw %dx, (%rsi)", "\tjne {lab}", "\tshll $3, %edx", "\tmovl %ecx, %edx",
            "\tcall 0x1234", "\tmovb 127(%rax), %bl # load"]


def twin_program(n, x86):
    lines = ["\t.text"] if x86 else []
    for b in range(n // 10):
        lab = "L%07d" % b
        if b and b % 6000 == 0 and not x86:  # stay inside the 64K-word text space
            lines.append("        .org 0")
        lines.append(lab + ":")
        for k in range(9):
            lines.append((TWIN_X86 if x86 else TWIN_VORN)[k].format(c=(b * 9 + k) % 500, lab=lab))
    return lines


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("kind", choices=["program", "macro", "macro-written-out", "labels", "x86", "twin",
                                     "twin-x86", "pairs"])
    ap.add_argument("n", type=int, nargs="?")
    ap.add_argument("order", nargs="?", choices=["sorted", "shuffled"])
    ap.add_argument("-o", "--output")
    ap.add_argument("--stats", action="store_true")
    args = ap.parse_args()

    if args.kind == "pairs":
        for m, f in repertoire(True):
            print("%s %d" % (m, f))
        return
    if args.n is None or args.n < 1:
        ap.error("N must be a positive line count")
    prog = None
    comment = ";"
    if args.kind == "program":
        lines, prog = vorn_program(args.n)
    elif args.kind in ("macro", "macro-written-out"):
        lines, prog = macro_program(args.n, args.kind == "macro-written-out")
    elif args.kind in ("twin", "twin-x86"):
        lines = twin_program(args.n, args.kind == "twin-x86")
        comment = "#" if args.kind == "twin-x86" else ";"
    elif args.kind == "labels":
        if args.order is None:
            ap.error("labels needs sorted or shuffled")
        lines = label_program(args.n, args.order)
    else:
        lines = x86_program(args.n)
        comment = "#"
    text = "\n".join(lines) + "\n"
    if args.output:
        with open(args.output, "w", encoding="ascii") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    if args.stats:
        all_lines = text.splitlines()
        mix = line_mix(all_lines, comment)
        sys.stderr.write("%d lines: %s\n" % (len(all_lines),
                         ", ".join("%s %d" % kv for kv in mix.items())))
        if prog is not None:
            total = len(repertoire(True))
            sys.stderr.write("mnemonic/format pairs used: %d of %d\n"
                             % (len(prog.used), total))
            missing = sorted(set(repertoire(True)) - prog.used)
            if missing:
                sys.stderr.write("not used: %s\n" % " ".join("%s/%d" % p for p in missing))


if __name__ == "__main__":
    main()
