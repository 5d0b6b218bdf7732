#!/usr/bin/env python3
"""Assembles the demo program from token bytes written out by hand, each
line with the listing it stands for, resolves its labels, and writes it as
DEMO.BIN (four zero bytes, then the program) and DEMO.DAT (as the DOS
compiler writes it: 32 values a line, each followed by a blank, CR LF, and
the count 0 of the machine code for the system area).

Run it from this folder after changing the program; the files it writes are
committed, so nothing else needs Python.
"""

program = []   # items: bytes, or ('address', label)
labels = {}


def emit(*items):
    for item in items:
        program.append(bytes([item]) if isinstance(item, int) else item)


def label(name):
    labels[name] = 4 + sum(2 if isinstance(i, tuple) else len(i) for i in program)


def address(name):
    return ('address', name)


def word(value):
    return (value & 0xFFFF).to_bytes(2, 'big')


def text(chars):
    return chars.encode('cp437') + b'\0'


label('start')
emit(0x48, 5)                             # BAUD 5
emit(0x24, 0)                             # HANDSHAKE OFF
emit(0x09, 0)                             # SLOWMODE OFF
emit(0x59, 1)                             # LCDINIT
emit(0x59, 2)                             # LCDCLS
emit(0x49, address('tick'))               # INTERRUPT tick
emit(0x14, word(0), 0x19, 0)              # PUSH 0 : POP BYTE[1]
label('loop')
emit(0x1F, text('Zeit '))                 # PRINT "Zeit ",0
emit(0x1C, 4, 0x1E)                       # PUSH HOUR : PRINT STACK
emit(0x1F, text(':'))                     # PRINT ":",0
emit(0x1C, 5, 0x1E, 0x26)                 # PUSH MINUTE : PRINT STACK : PRINT CRLF
emit(0x59, 7, text('Z\u00e4hler '))       # LCDPRINT "Zähler ",0
emit(0x16, 0, 0x59, 5)                    # PUSH BYTE[1] : LCDPUT
emit(0x05, address('blink'))              # GOSUB blink
emit(0x27, 0x19, 1)                       # PUSH 1 : POP BYTE[2]
label('for_top')
emit(0x16, 1, 0x1B, address('table'))     # PUSH BYTE[2] : LOOKTAB table
emit(0x11, 0)                             # POP DA[1]
emit(0x55, 3)                             # PUSH 3
emit(0x4A, 1, address('for_end'))         # FORNEXT1 IF BYTE[2]=STACK THEN for_end
emit(0x27)                                # PUSH 1
emit(0x4C, 1, address('for_top'))         # FORNEXT2 ADD BYTE[2],STACK : GOTO for_top
label('for_end')
emit(0x16, 0, 0x27, 0x33, 0x19, 0)        # PUSH BYTE[1] : PUSH 1 : ADD : POP BYTE[1]
emit(0x16, 0, 0x55, 10, 0x3E)             # PUSH BYTE[1] : PUSH 10 : TEST BELOW (<)
emit(0x04, address('done'))               # IF NOT STACK THEN done
emit(0x03, address('loop'))               # GOTO loop
label('done')
emit(0x46, 2)                             # OPEN# FOR WRITE
emit(0x16, 0, 0x46, 5, 0x46, 4)           # PUSH BYTE[1] : PRINT# : CLOSE#
emit(0x1F, b'Fertig\r\n\0')               # PRINT "Fertig",13,10,0
emit(0xFF)                                # END
label('blink')
emit(0x50, 0, 0x55, 5, 0x02, 0x50, 0)     # TOG BITPORT[1] : PUSH 5 : PAUSE : TOG BITPORT[1]
emit(0x06)                                # RETURN
label('tick')
emit(0x1C, 7, 0x1A, 0)                    # PUSH TIMER : POP WORD[1]
emit(0x07)                                # RETURN INTERRUPT
label('table')
emit(word(0), word(64), word(128), word(255))  # TABLE 0 64 128 255

code = b''.join(labels[i[1]].to_bytes(2, 'big') if isinstance(i, tuple) else i
                for i in program)

with open('DEMO.BIN', 'wb') as f:
    f.write(b'\0\0\0\0' + code)

lines = ['CCTRL-BASIC', str(len(code))]
for at in range(0, len(code), 32):
    lines.append(''.join('%d ' % b for b in code[at:at + 32]))
if len(code) % 32 == 0:
    lines.append('')
lines.append('0')  # the count of the machine code for the system area: none
with open('DEMO.DAT', 'wb') as f:
    f.write(('\r\n'.join(lines) + '\r\n').encode('ascii'))
