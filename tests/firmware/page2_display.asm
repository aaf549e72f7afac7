; SPDX-FileCopyrightText: 2026 The Abacore developers
; SPDX-License-Identifier: GPL-3.0-or-later

; Abacore test firmware, page 2: the text lines, drawn in a 5 x 7 font at twice its size
; (10 x 14 pixels in a cell 12 pixels wide), three lines 16 pixels apart:
;   KEY n   the last key code (decimal)
;   INT n   interrupts taken
;   RPT n   interrupts that found an arrow key held: a held arrow shows its repeats here
; or, while a link command's result is shown (F_LINK_PAGE), the link page:
;   NAME    the last variable received or sent (BACKUP for a backup, NONE before any)
;   Tt Ln   its type and data length (decimal)
;   Mm WORD c   the partner mode, how the command ended, the variables the last receive stored
; Page 0 calls DISPLAY_REDRAW with this page selected at 4000h-7FFFh.

        include "abacore_test.inc"

CELL_WIDTH      equ 12
LINE_HEIGHT     equ 16
TEXT_LEFT       equ 2                   ; x of the labels
TEXT_TOP        equ 1                   ; top row of the first line
VALUE_COLUMN    equ TEXT_LEFT + 4 * CELL_WIDTH  ; x of the numbers, after a label and a space
G_K             equ 10                  ; glyph numbers of the letters after the digits
G_E             equ 11
G_Y             equ 12
G_I             equ 13
G_N             equ 14
G_T             equ 15
G_R             equ 16
G_P             equ 17
G_A             equ 18                  ; A-Z follow in order
G_QUESTION      equ G_A + 26            ; any character the font lacks
GL              equ G_A - 'A'           ; GL + 'X' is the glyph of letter X
END_OF_TEXT     equ 0FFh

        org PAGE_NUMBER
        db DISPLAY_PAGE

        if $ != DISPLAY_REDRAW
        .error entry point moved
        endif
; Clears the text area (from its last byte down, with LDDR) and draws the three lines.
redraw:
        ld hl, LCD_RAM + TEXT_BYTES - 1
        ld (hl), 0
        ld de, LCD_RAM + TEXT_BYTES - 2
        ld bc, TEXT_BYTES - 1
        lddr
        ld ix, VARS
        bit F_LINK_PAGE, (ix + V_FLAGS)
        jp nz, drawLinkPage
        ld hl, labelKey
        ld d, TEXT_TOP
        ld e, (ix + V_LAST_KEY)
        call drawLine
        ld hl, labelInt
        ld d, TEXT_TOP + LINE_HEIGHT
        ld c, (ix + V_INTS)
        ld b, (ix + V_INTS + 1)
        call drawLineWord
        ld hl, labelRpt
        ld d, TEXT_TOP + 2 * LINE_HEIGHT
        ld c, (ix + V_ARROWS)
        ld b, (ix + V_ARROWS + 1)
        jp drawLineWord

; drawLine: label at HL, byte value E, on the line whose top row is D.
drawLine:
        ld c, e
        ld b, 0
; drawLineWord: label at HL, word value BC, on the line whose top row is D.
drawLineWord:
        push bc
        ld e, TEXT_LEFT
        call drawText
        pop hl
        ld e, VALUE_COLUMN
        jp drawNumber

; Draws the glyph string at HL (ended by END_OF_TEXT) from x = E on the line whose top row
; is D. Returns E after the last cell.
drawText:
        ld a, (hl)
        cp END_OF_TEXT
        ret z
        call drawGlyph
        ld a, e
        add a, CELL_WIDTH
        ld e, a
        inc hl
        jr drawText

; Draws HL in decimal without leading zeros from x = E on the line whose top row is D.
drawNumber:
        push ix
        ld ix, VARS + V_DIGITS
        ld iy, powersOfTen
        ld c, 0                         ; digits stored
_power:
        push de
        ld e, (iy + 0)
        ld d, (iy + 1)
        ld b, 0                         ; this digit
        or a
_subtract:
        sbc hl, de
        jr c, _digitDone
        inc b
        jr _subtract
_digitDone:
        add hl, de                      ; undo the subtraction that went below zero
        pop de
        ld a, b
        or c                            ; skip leading zeros
        jr z, _nextPower
        ld (ix + 0), b
        inc ix
        inc c
_nextPower:
        inc iy
        inc iy
        ld a, (iy + 0)
        or (iy + 1)
        jr nz, _power
        ld a, c
        or a
        jr nz, _terminate
        ld (ix + 0), a                  ; the value 0 shows one digit
        inc ix
_terminate:
        ld (ix + 0), END_OF_TEXT
        pop ix
        ld hl, VARS + V_DIGITS
        jr drawText

powersOfTen:
        dw 10000, 1000, 100, 10, 1, 0

; Draws glyph A with its top-left pixel at x = E, y = D, twice the font's size, by OR into
; the display memory. Keeps BC, DE, HL.
drawGlyph:
        push bc
        push de
        push hl
        push iy
        ld l, a                         ; HL = font + 7 * glyph
        ld h, 0
        ld c, l
        ld b, h
        add hl, hl
        add hl, hl
        add hl, hl
        or a
        sbc hl, bc
        ld bc, font
        add hl, bc
        push hl
        ld l, d                         ; IY = display byte of (x, y)
        ld h, 0
        add hl, hl
        add hl, hl
        add hl, hl
        add hl, hl
        ld a, e
        srl a
        srl a
        srl a
        ld c, a
        ld b, 0
        add hl, bc
        ld bc, LCD_RAM
        add hl, bc
        push hl
        pop iy
        ld a, e
        and 7
        ld (VARS + V_SHIFT), a
        pop hl
        ld b, 7
_glyphRow:
        ld a, (hl)
        inc hl
        push hl
        push bc
        call widenRow                   ; HL = the row's 10 pixels, leftmost in bit 15
        ld c, 0
        ld a, (VARS + V_SHIFT)
        or a
        jr z, _store
        ld b, a
_shift:
        srl h
        rr l
        rr c
        djnz _shift
_store:
        ld a, (iy + 0)                  ; two display rows for each font row
        or h
        ld (iy + 0), a
        ld a, (iy + LCD_ROW_BYTES)
        or h
        ld (iy + LCD_ROW_BYTES), a
        ld a, (iy + 1)
        or l
        ld (iy + 1), a
        ld a, (iy + LCD_ROW_BYTES + 1)
        or l
        ld (iy + LCD_ROW_BYTES + 1), a
        ld a, c
        or a
        jr z, _rowDone
        or (iy + 2)
        ld (iy + 2), a
        ld a, c
        or (iy + LCD_ROW_BYTES + 2)
        ld (iy + LCD_ROW_BYTES + 2), a
_rowDone:
        ld bc, 2 * LCD_ROW_BYTES
        add iy, bc
        pop bc
        pop hl
        djnz _glyphRow
        pop iy
        pop hl
        pop de
        pop bc
        ret

; Doubles each of the five pixels of font row A (bit 4 leftmost): returns HL with the ten
; pixels in bits 15-6.
widenRow:
        ld c, a
        sla c
        sla c
        sla c                           ; pixel 0 in bit 7
        ld hl, 0
        ld b, 5
_pixel:
        sla c                           ; CF = pixel
        push af
        adc hl, hl
        pop af
        adc hl, hl
        djnz _pixel
        add hl, hl                      ; ten pixels in bits 9-0: move them to the top
        add hl, hl
        add hl, hl
        add hl, hl
        add hl, hl
        add hl, hl
        ret

; ---- the link page

drawLinkPage:
        ld d, TEXT_TOP
        ld e, TEXT_LEFT
        ld a, (ix + V_LINK_SHOWN)
        ld hl, textNone
        or a
        jr z, _lpName
        ld hl, textBackup
        cp 2
        jr z, _lpName
        ld hl, VARS + V_LINK_NAME       ; the name, in glyphs
        ld de, VARS + V_LINK_TEXT
        ld b, (ix + V_LINK_NAMELEN)
        ld a, b
        or a
        jr z, _lpNameEnd
_lpChar:
        ld a, (hl)
        call glyphOf
        ld (de), a
        inc hl
        inc de
        djnz _lpChar
_lpNameEnd:
        ld a, END_OF_TEXT
        ld (de), a
        ld hl, VARS + V_LINK_TEXT
        ld d, TEXT_TOP
        ld e, TEXT_LEFT
_lpName:
        call drawText
        ld a, (ix + V_LINK_SHOWN)       ; type and length
        or a
        jr z, _lpMode
        ld d, TEXT_TOP + LINE_HEIGHT
        ld e, TEXT_LEFT
        ld hl, textT
        call drawText
        ld l, (ix + V_LINK_TYPE)
        ld h, 0
        call drawNumber
        call space
        ld hl, textL
        call drawText
        ld hl, (VARS + V_LINK_SHOWLEN)
        call drawNumber
_lpMode:
        ld d, TEXT_TOP + 2 * LINE_HEIGHT
        ld e, TEXT_LEFT
        ld hl, textM
        call drawText
        ld l, (ix + V_LINK_MODE)
        ld h, 0
        call drawNumber
        call space
        ld a, (ix + V_LINK_STATUS)
        cp STATUS_QUIET + 1
        jr c, _lpStatus
        xor a
_lpStatus:
        add a, a
        ld c, a
        ld b, 0
        ld hl, statusTexts
        add hl, bc
        ld a, (hl)
        inc hl
        ld h, (hl)
        ld l, a
        call drawText
        call space
        ld a, (ix + V_LINK_COUNT)
        cp 100
        jr c, _lpCount
        ld a, 99                        ; two digits fit the line
_lpCount:
        ld l, a
        ld h, 0
        jp drawNumber

space:
        ld a, e
        add a, CELL_WIDTH
        ld e, a
        ret

; The glyph of character A: digits, letters of either case, G_QUESTION for the rest.
glyphOf:
        cp '0'
        jr c, _goOther
        cp '9' + 1
        jr c, _goDigit
        cp 'a'
        jr c, _goUpper
        cp 'z' + 1
        jr nc, _goOther
        sub 'a' - 'A'
_goUpper:
        cp 'A'
        jr c, _goOther
        cp 'Z' + 1
        jr nc, _goOther
        add a, GL
        ret
_goDigit:
        sub '0'
        ret
_goOther:
        ld a, G_QUESTION
        ret

textNone:
        db GL + 'N', GL + 'O', GL + 'N', GL + 'E', END_OF_TEXT
textBackup:
        db GL + 'B', GL + 'A', GL + 'C', GL + 'K', GL + 'U', GL + 'P', END_OF_TEXT
textT:
        db GL + 'T', END_OF_TEXT
textL:
        db GL + 'L', END_OF_TEXT
textM:
        db GL + 'M', END_OF_TEXT
statusTexts:
        dw textEmpty, textOk, textSent, textSkip, textExit, textMem, textTime, textErr, textMute
textEmpty:
        db END_OF_TEXT
textOk:
        db GL + 'O', GL + 'K', END_OF_TEXT
textSent:
        db GL + 'S', GL + 'E', GL + 'N', GL + 'T', END_OF_TEXT
textSkip:
        db GL + 'S', GL + 'K', GL + 'I', GL + 'P', END_OF_TEXT
textExit:
        db GL + 'E', GL + 'X', GL + 'I', GL + 'T', END_OF_TEXT
textMem:
        db GL + 'M', GL + 'E', GL + 'M', END_OF_TEXT
textTime:
        db GL + 'T', GL + 'I', GL + 'M', GL + 'E', END_OF_TEXT
textErr:
        db GL + 'E', GL + 'R', GL + 'R', END_OF_TEXT
textMute:
        db GL + 'M', GL + 'U', GL + 'T', GL + 'E', END_OF_TEXT

labelKey:
        db G_K, G_E, G_Y, END_OF_TEXT
labelInt:
        db G_I, G_N, G_T, END_OF_TEXT
labelRpt:
        db G_R, G_P, G_T, END_OF_TEXT

; 5 x 7 font: seven rows a glyph, bit 4 the leftmost pixel.
font:
        db %01110, %10001, %10011, %10101, %11001, %10001, %01110   ; 0
        db %00100, %01100, %00100, %00100, %00100, %00100, %01110   ; 1
        db %01110, %10001, %00001, %00010, %00100, %01000, %11111   ; 2
        db %11111, %00010, %00100, %00010, %00001, %10001, %01110   ; 3
        db %00010, %00110, %01010, %10010, %11111, %00010, %00010   ; 4
        db %11111, %10000, %11110, %00001, %00001, %10001, %01110   ; 5
        db %00110, %01000, %10000, %11110, %10001, %10001, %01110   ; 6
        db %11111, %00001, %00010, %00100, %01000, %01000, %01000   ; 7
        db %01110, %10001, %10001, %01110, %10001, %10001, %01110   ; 8
        db %01110, %10001, %10001, %01111, %00001, %00010, %01100   ; 9
        db %10001, %10010, %10100, %11000, %10100, %10010, %10001   ; K
        db %11111, %10000, %10000, %11110, %10000, %10000, %11111   ; E
        db %10001, %10001, %01010, %00100, %00100, %00100, %00100   ; Y
        db %01110, %00100, %00100, %00100, %00100, %00100, %01110   ; I
        db %10001, %11001, %10101, %10011, %10001, %10001, %10001   ; N
        db %11111, %00100, %00100, %00100, %00100, %00100, %00100   ; T
        db %11110, %10001, %10001, %11110, %10100, %10010, %10001   ; R
        db %11110, %10001, %10001, %11110, %10000, %10000, %10000   ; P
        db %01110, %10001, %10001, %11111, %10001, %10001, %10001   ; A
        db %11110, %10001, %10001, %11110, %10001, %10001, %11110   ; B
        db %01110, %10001, %10000, %10000, %10000, %10001, %01110   ; C
        db %11100, %10010, %10001, %10001, %10001, %10010, %11100   ; D
        db %11111, %10000, %10000, %11110, %10000, %10000, %11111   ; E
        db %11111, %10000, %10000, %11110, %10000, %10000, %10000   ; F
        db %01110, %10001, %10000, %10111, %10001, %10001, %01111   ; G
        db %10001, %10001, %10001, %11111, %10001, %10001, %10001   ; H
        db %01110, %00100, %00100, %00100, %00100, %00100, %01110   ; I
        db %00111, %00010, %00010, %00010, %00010, %10010, %01100   ; J
        db %10001, %10010, %10100, %11000, %10100, %10010, %10001   ; K
        db %10000, %10000, %10000, %10000, %10000, %10000, %11111   ; L
        db %10001, %11011, %10101, %10101, %10001, %10001, %10001   ; M
        db %10001, %11001, %10101, %10011, %10001, %10001, %10001   ; N
        db %01110, %10001, %10001, %10001, %10001, %10001, %01110   ; O
        db %11110, %10001, %10001, %11110, %10000, %10000, %10000   ; P
        db %01110, %10001, %10001, %10001, %10101, %10010, %01101   ; Q
        db %11110, %10001, %10001, %11110, %10100, %10010, %10001   ; R
        db %01111, %10000, %10000, %01110, %00001, %00001, %11110   ; S
        db %11111, %00100, %00100, %00100, %00100, %00100, %00100   ; T
        db %10001, %10001, %10001, %10001, %10001, %10001, %01110   ; U
        db %10001, %10001, %10001, %10001, %10001, %01010, %00100   ; V
        db %10001, %10001, %10001, %10101, %10101, %10101, %01010   ; W
        db %10001, %10001, %01010, %00100, %01010, %10001, %10001   ; X
        db %10001, %10001, %01010, %00100, %00100, %00100, %00100   ; Y
        db %11111, %00001, %00010, %00100, %01000, %10000, %11111   ; Z
        db %01110, %10001, %00001, %00010, %00100, %00000, %00100   ; ?

        org 7FFFh
        db 0FFh                         ; the page is 16 KB long
