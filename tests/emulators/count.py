#!/usr/bin/python3
# Runs a .COM on an emulated x86 in real mode, as DOS would start it, and
# counts what it executes: every instruction, each round of a REP among
# them, those that run while the stack is in the PSP (SP from 1 to 100h),
# those before SP first lies in the block, and the DOS calls it makes.
# DOS itself is a stand-in: INT 21h's version (30h, 5.0), write (40h),
# commit (68h) and exit (4Ch), and INT 20h, nothing else. Prints, one a
# line: the exit code, the counts, the lowest SP, how many bytes were
# written past the block and below it, how often PSP:2Ch was read, and
# what went to handles 1 and 2, as Python literals.
#
#   count.py [--paras=N|--exact=MAP] [--irq] [--dos1] [--stdout=FILE]
#            [--stderr=FILE] COM [NAME=VALUE ...]
#   count.py --test COM MAP
#
# The environment holds the NAME=VALUE strings given; the program gets a
# block of N paragraphs (default 1000h, 64 KiB), its PSP included, and
# SP=FFFEh as DOSBox sets it whatever the block's size; with --exact, a
# block of exactly what the map MAP says it needs for the values it looks
# up (a first run tells which), its PSP included. With --irq, before
# each instruction from the 9th on, the 1,152 bytes below SS:SP are
# overwritten, wrapping within the segment as pushes do, as the hardware
# interrupts that DOS lets run on a program's stack (9 of 128 bytes)
# would leave them; what they write outside the block is counted as the
# program's. With --dos1, INT 21h is DOS 1's: 09h shows the text up to
# "$" (as handle 1's), any call past 2Eh only sets AL = 0, and the
# environment's segment at PSP:2Ch is 0. With --stdout and --stderr, what
# went to handle 1 or 2 is also written to FILE, as it is.
#
# With --test, checks what DRVLINE.COM costs: the typical value takes at
# most 2,000 instructions, none with the stack in the PSP and at most 8
# before SP lies in the block, and a longer value costs more by what it
# adds; that, with the interrupts' bytes, it runs in a block of exactly
# the paragraphs its map says it needs for the value (its __end, its
# STACK and the copy of BLASTER=value), and in a large block, while one
# paragraph less gives the refusal; none writes outside the block; and that on
# DOS 1 it says it needs DOS 2.0 and ends by INT 20h, the environment's
# segment unread. Exits 77 with a line "SKIP: why" where
# python3-unicorn is missing.
# SPDX-License-Identifier: ISC
import os
import re
import sys

try:
    from unicorn import (UC_ARCH_X86, UC_HOOK_CODE, UC_HOOK_INTR,
                         UC_HOOK_MEM_READ, UC_HOOK_MEM_WRITE, UC_MODE_16, Uc)
    from unicorn.x86_const import (UC_X86_REG_AX, UC_X86_REG_BX,
                                   UC_X86_REG_CS, UC_X86_REG_CX,
                                   UC_X86_REG_DS, UC_X86_REG_DX,
                                   UC_X86_REG_EFLAGS, UC_X86_REG_ES,
                                   UC_X86_REG_IP, UC_X86_REG_SP,
                                   UC_X86_REG_SS)
except ImportError:
    Uc = None

ENV_SEG = 0x0800
PSP = 0x1000
LIMIT = 10_000_000  # instructions, then it counts as hung
IRQ_BYTES = 1152
IRQ_FILL = b"A9D8I7" * (IRQ_BYTES // 6)
IRQ_FROM = 9  # the first instruction the interrupts' bytes come before


def in_psp(sp):
    return 0 < sp <= 0x100


def run(com, env, paras=0x1000, irq=False, dos1=False, heap=None):
    uc = Uc(UC_ARCH_X86, UC_MODE_16)
    uc.mem_map(0, 0x100000)
    block = b"".join(os.fsencode(e) + b"\0" for e in env) + b"\0"
    uc.mem_write(ENV_SEG * 16, block)
    psp = bytearray(256)
    psp[0:2] = b"\xcd\x20"
    psp[2:4] = (PSP + paras).to_bytes(2, "little")
    if not dos1:
        psp[0x2C:0x2E] = ENV_SEG.to_bytes(2, "little")
    psp[0x80:0x82] = b"\x00\x0d"
    uc.mem_write(PSP * 16, bytes(psp))
    uc.mem_write(PSP * 16 + 0x100, com)
    for r in (UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS):
        uc.reg_write(r, PSP)
    uc.reg_write(UC_X86_REG_SP, 0xFFFE)
    uc.reg_write(UC_X86_REG_IP, 0x100)

    start, end = PSP * 16, (PSP + paras) * 16
    st = {"exit": None, "instructions": 0, "in_psp": 0, "before_block": 0,
          "dos_calls": {}, "lowest_sp": 0x10000, "past_block": 0,
          "below_block": 0, "env_reads": 0, 1: b"", 2: b""}
    inside = [False]  # SP has come into the block

    def outside(addr, size):
        if addr + size > end and addr < 0xA0000:
            st["past_block"] += size
        if addr < start and addr + size > ENV_SEG * 16 + len(block):
            st["below_block"] += size

    def code(uc, addr, size, _):
        st["instructions"] += 1
        sp = uc.reg_read(UC_X86_REG_SP)
        ss = uc.reg_read(UC_X86_REG_SS) * 16
        top = ss + (sp or 0x10000)
        if not inside[0] and start < top <= end:
            inside[0] = True
        if not inside[0]:
            st["before_block"] += 1
        elif in_psp(sp):
            st["in_psp"] += 1
        else:
            st["lowest_sp"] = min(st["lowest_sp"], sp or 0x10000)
        if irq and st["instructions"] >= IRQ_FROM:
            low = (sp - IRQ_BYTES) & 0xFFFF
            n = min(IRQ_BYTES, 0x10000 - low)
            uc.mem_write(ss + low, IRQ_FILL[:n])
            outside(ss + low, n)
            if n < IRQ_BYTES:  # on from the segment's first byte
                uc.mem_write(ss, IRQ_FILL[n:])
                outside(ss, IRQ_BYTES - n)
        if st["instructions"] > LIMIT:
            uc.emu_stop()

    def read(uc, access, addr, size, value, _):
        st["env_reads"] += 1

    def write(uc, access, addr, size, value, _):
        outside(addr, size)

    def carry(on):
        f = uc.reg_read(UC_X86_REG_EFLAGS)
        uc.reg_write(UC_X86_REG_EFLAGS, f | 1 if on else f & ~1)

    def intr(uc, n, _):
        ax = uc.reg_read(UC_X86_REG_AX)
        ah = ax >> 8
        if n == 0x20:
            st["dos_calls"]["INT 20h"] = st["dos_calls"].get("INT 20h", 0) + 1
            st["exit"] = 0
            uc.emu_stop()
            return
        if n != 0x21:
            raise SystemExit(f"INT {n:02X}h")
        k = f"{ah:02X}h"
        st["dos_calls"][k] = st["dos_calls"].get(k, 0) + 1
        if dos1 and ah == 0x09:
            at = uc.reg_read(UC_X86_REG_DS) * 16 + uc.reg_read(UC_X86_REG_DX)
            text = bytes(uc.mem_read(at, 0x10000))
            st[1] += text[:text.index(b"$")]
        elif dos1 and ah > 0x2E:
            uc.reg_write(UC_X86_REG_AX, ax & 0xFF00)
        elif ah == 0x30:
            uc.reg_write(UC_X86_REG_AX, 5)
            uc.reg_write(UC_X86_REG_BX, 0)
            uc.reg_write(UC_X86_REG_CX, 0)
        elif ah == 0x4C:
            st["exit"] = uc.reg_read(UC_X86_REG_AX) & 0xFF
            uc.emu_stop()
        elif ah == 0x40:
            h = uc.reg_read(UC_X86_REG_BX)
            cx = uc.reg_read(UC_X86_REG_CX)
            at = uc.reg_read(UC_X86_REG_DS) * 16 + uc.reg_read(UC_X86_REG_DX)
            if h in (1, 2):
                st[h] += bytes(uc.mem_read(at, cx))
            uc.reg_write(UC_X86_REG_AX, cx)
            carry(False)
        elif ah == 0x68:
            carry(False)
        else:
            raise SystemExit(f"INT 21h AH={ah:02X}h")

    uc.hook_add(UC_HOOK_CODE, code)
    uc.hook_add(UC_HOOK_MEM_WRITE, write)
    uc.hook_add(UC_HOOK_MEM_READ, read, begin=PSP * 16 + 0x2C,
                end=PSP * 16 + 0x2D)
    uc.hook_add(UC_HOOK_INTR, intr)
    uc.emu_start(0x100, 0x100000)
    if heap is not None:  # where getenv's copies start now
        st["heap"] = int.from_bytes(uc.mem_read(PSP * 16 + heap, 2),
                                    "little")
    return st


TYPICAL = "BLASTER=A220 I5 D1 H5 P330 T6"
LINE = b"DRIVERS\\CARDTUNE.EXE /P220 /D1 /I5 \r\n"


def symbol(map_text, name):
    m = re.search(r"^ *start +" + name + r" +[0-9a-f] +([0-9a-f]+) ",
                  map_text, re.M)
    return int(m.group(1), 16) if m else None


def exact(com, map_text, env, dos1=False):
    """The paragraphs the program needs for ENV, by its map: __end, STACK,
    the NUL that ends getenv's copies, and the copies a run takes."""
    end, stack = symbol(map_text, "__end"), symbol(map_text, "STACK")
    heap = symbol(map_text, "__heap")
    st = run(com, env, 0x1000, heap=heap, dos1=dos1)
    used = 0x10000 - stack - 1 - st["heap"] if "heap" in st else 0
    return (end + stack + 1 + used + 15) // 16


def test(com, map_text):
    end, stack = symbol(map_text, "__end"), symbol(map_text, "STACK")
    if end is None or stack is None:
        return ["the map names no __end or no STACK"]
    bad = []

    def expect(what, st, out, code, err=b""):
        got = (st[1], st["exit"], st[2], st["past_block"],
               st["below_block"])
        if got != (out, code, err, 0, 0):
            bad.append(f"{what}: stdout {st[1][:60]!r}, errorlevel "
                       f"{st['exit']}, stderr {st[2]!r}, "
                       f"{st['past_block']} bytes written past the block, "
                       f"{st['below_block']} below it")

    st = run(com, [TYPICAL])
    expect("the typical value", st, LINE, 0)
    if st["instructions"] > 2000:
        bad.append(f"the typical value took {st['instructions']} "
                   "instructions, more than 2,000")
    if st["in_psp"] > 0:
        bad.append(f"{st['in_psp']} instructions ran with the stack in "
                   "the PSP")
    small = run(com, [TYPICAL], 0x0900, irq=True)
    if small["before_block"] >= IRQ_FROM:
        bad.append(f"in a block of 0900h paragraphs, "
                   f"{small['before_block']} instructions ran before SP "
                   f"lay in it, more than {IRQ_FROM - 1}")
    for paras in (0x1000, 0x0900):
        old = run(com, [TYPICAL], paras, irq=True, dos1=True)
        expect(f"DOS 1, a block of {paras:04X}h paragraphs", old,
               b"DRVLINE needs DOS 2.0 or later\r\n", 0)
        if "INT 20h" not in old["dos_calls"] or old["env_reads"]:
            bad.append(f"DOS 1: the DOS calls {old['dos_calls']}, "
                       f"PSP:2Ch read {old['env_reads']} times")
    # 1,000 and 2,000 bytes of other fields before the typical ones: each
    # thousand costs the same.
    n = [st["instructions"]]
    for k in (1000, 2000):
        more = run(com, ["BLASTER=" + "x" * k + TYPICAL[8:]])
        expect(f"{k} more bytes", more, LINE, 0)
        n.append(more["instructions"])
    d1, d2 = n[1] - n[0], n[2] - n[1]
    if d1 <= 0 or abs(d2 - d1) > d1 // 20:
        bad.append(f"instructions for the typical value, 1,000 and 2,000 "
                   f"bytes more: {n}, not growing by the same")
    # The blocks, with the interrupts' bytes below SP: the need for the
    # value is the program, its stack, the NUL that ends getenv's copies
    # and its copy of NAME=value with its NUL.
    for value in (TYPICAL, "BLASTER=" + "x" * 19979 + TYPICAL[8:]):
        size = len(value) - 8
        need = (end + stack + 1 + len(value) + 1 + 15) // 16
        line = f"a value of {size:,} bytes"
        expect(f"{line} in a block of 9000h paragraphs",
               run(com, [value], 0x9000, irq=True), LINE, 0)
        expect(f"{line} in a block of {need:04X}h paragraphs, the need",
               run(com, [value], need, irq=True), LINE, 0)
        expect(f"{line} in a block of {need - 1:04X}h paragraphs, one "
               "short", run(com, [value], need - 1, irq=True), b"", 2,
               b"Not enough memory\r\n")
    return bad


def main(argv):
    if Uc is None:
        if os.environ.get("CI") == "true":
            raise SystemExit("python3-unicorn is not installed")
        print("SKIP: python3-unicorn is not installed (Debian: tests/setup)")
        raise SystemExit(77)
    if argv and argv[0] == "--test" and len(argv) == 3:
        with open(argv[1], "rb") as f, open(argv[2]) as m:
            bad = test(f.read(), m.read())
        for b in bad:
            print(f"{argv[1]}: {b}")
        raise SystemExit(1 if bad else 0)
    paras, irq, dos1, files, need = 0x1000, False, False, {}, None
    while argv and argv[0].startswith("--"):
        if argv[0].startswith("--paras="):
            paras = int(argv.pop(0)[8:], 0)
        elif argv[0].startswith("--exact="):
            need = argv.pop(0)[8:]
        elif argv[0].startswith("--stdout="):
            files[1] = argv.pop(0)[9:]
        elif argv[0].startswith("--stderr="):
            files[2] = argv.pop(0)[9:]
        elif argv[0] == "--irq":
            irq = argv.pop(0) is not None
        elif argv[0] == "--dos1":
            dos1 = argv.pop(0) is not None
        else:
            break
    if not argv:
        raise SystemExit("usage: count.py [--paras=N|--exact=MAP] [--irq] "
                         "[--dos1] [--stdout=FILE] [--stderr=FILE] COM "
                         "[NAME=VALUE ...]\n"
                         "       count.py --test COM MAP")
    with open(argv[0], "rb") as f:
        com = f.read()
    if need is not None:
        with open(need) as m:
            paras = exact(com, m.read(), argv[1:], dos1)
        print("paras", hex(paras))
    st = run(com, argv[1:], paras, irq, dos1)
    for h, name in files.items():
        with open(name, "wb") as f:
            f.write(st[h])
    for k in ("exit", "instructions", "in_psp", "before_block", "dos_calls",
              "lowest_sp", "past_block", "below_block", "env_reads"):
        print(k, st[k])
    print("stdout", repr(st[1]))
    print("stderr", repr(st[2]))


if __name__ == "__main__":
    main(sys.argv[1:])
