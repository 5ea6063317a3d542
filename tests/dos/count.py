#!/usr/bin/python3
# Runs a .COM on an emulated x86 in real mode, as DOS would start it, and
# counts what it executes: every instruction, each round of a REP among
# them, and those that run while the stack is in the PSP (SP at or below
# 100h). DOS itself is a stand-in: INT 21h's write (40h), commit (68h) and
# exit (4Ch), nothing else. Prints, one a line: the exit code, the counts,
# how many bytes were written past the block, and what went to handles 1
# and 2, as Python literals.
#
#   count.py [--paras=N] COM [NAME=VALUE ...]
#   count.py --test COM MAP
#
# The environment holds the NAME=VALUE strings given; the program gets a
# block of N paragraphs (default 1000h, 64 KiB), its PSP included, and
# SP=FFFEh as DOSBox sets it whatever the block's size.
#
# With --test, checks what DRVLINE.COM costs: the typical value takes at
# most 2,000 instructions, at most 30 of them with the stack in the PSP,
# and a longer value costs more by what it adds, whatever the cap; and, in
# a block of the paragraphs its map says it needs, it runs, while one
# paragraph less gives the refusal; neither writes past the block. Exits 77
# with a line "SKIP: why" where python3-unicorn is missing.
# SPDX-License-Identifier: ISC
import os
import re
import sys

try:
    from unicorn import (UC_ARCH_X86, UC_HOOK_CODE, UC_HOOK_INTR,
                         UC_HOOK_MEM_WRITE, UC_MODE_16, Uc)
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


def run(com, env, paras=0x1000):
    uc = Uc(UC_ARCH_X86, UC_MODE_16)
    uc.mem_map(0, 0x100000)
    block = b"".join(e.encode("latin-1") + b"\0" for e in env) + b"\0"
    uc.mem_write(ENV_SEG * 16, block)
    psp = bytearray(256)
    psp[0:2] = b"\xcd\x20"
    psp[2:4] = (PSP + paras).to_bytes(2, "little")
    psp[0x2C:0x2E] = ENV_SEG.to_bytes(2, "little")
    psp[0x80:0x82] = b"\x00\x0d"
    uc.mem_write(PSP * 16, bytes(psp))
    uc.mem_write(PSP * 16 + 0x100, com)
    for r in (UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS):
        uc.reg_write(r, PSP)
    uc.reg_write(UC_X86_REG_SP, 0xFFFE)
    uc.reg_write(UC_X86_REG_IP, 0x100)

    end = (PSP + paras) * 16
    st = {"exit": None, "instructions": 0, "in_psp": 0, "past_block": 0,
          1: b"", 2: b""}

    def code(uc, addr, size, _):
        st["instructions"] += 1
        if uc.reg_read(UC_X86_REG_SP) <= 0x100:
            st["in_psp"] += 1
        if st["instructions"] > LIMIT:
            uc.emu_stop()

    def write(uc, access, addr, size, value, _):
        if addr + size > end and addr < 0xA0000:
            st["past_block"] += size

    def carry(on):
        f = uc.reg_read(UC_X86_REG_EFLAGS)
        uc.reg_write(UC_X86_REG_EFLAGS, f | 1 if on else f & ~1)

    def intr(uc, n, _):
        ah = uc.reg_read(UC_X86_REG_AX) >> 8
        if n != 0x21:
            raise SystemExit(f"INT {n:02X}h")
        if ah == 0x4C:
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
    uc.hook_add(UC_HOOK_INTR, intr)
    uc.emu_start(0x100, 0x100000)
    return st


TYPICAL = "BLASTER=A220 I5 D1 H5 P330 T6"
LINE = b"DRIVERS\\CARDTUNE.EXE /P220 /D1 /I5 \r\n"


def test(com, map_text):
    m = re.search(r"0x([0-9a-f]+) +__need = ", map_text)
    if not m:
        return ["the map names no __need"]
    need = int(m.group(1), 16)
    bad = []

    def expect(what, st, out, code, err=b""):
        got = (st[1], st["exit"], st[2], st["past_block"])
        if got != (out, code, err, 0):
            bad.append(f"{what}: stdout {st[1]!r}, errorlevel {st['exit']}, "
                       f"stderr {st[2]!r}, {st['past_block']} bytes "
                       "written past the block")

    st = run(com, [TYPICAL])
    expect("the typical value", st, LINE, 0)
    if st["instructions"] > 2000:
        bad.append(f"the typical value took {st['instructions']} "
                   "instructions, more than 2,000")
    if st["in_psp"] > 30:
        bad.append(f"{st['in_psp']} instructions ran with the stack in "
                   "the PSP, more than 30")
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
    expect(f"a block of {need:04X}h paragraphs, the need",
           run(com, [TYPICAL], need), LINE, 0)
    expect(f"a block of {need - 1:04X}h paragraphs, one short",
           run(com, [TYPICAL], need - 1), b"", 2, b"Not enough memory\r\n")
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
    paras = 0x1000
    if argv and argv[0].startswith("--paras="):
        paras = int(argv.pop(0)[8:], 0)
    if not argv:
        raise SystemExit("usage: count.py [--paras=N] COM [NAME=VALUE ...]\n"
                         "       count.py --test COM MAP")
    with open(argv[0], "rb") as f:
        com = f.read()
    st = run(com, argv[1:], paras)
    for k in ("exit", "instructions", "in_psp", "past_block"):
        print(k, st[k])
    print("stdout", repr(st[1]))
    print("stderr", repr(st[2]))


if __name__ == "__main__":
    main(sys.argv[1:])
