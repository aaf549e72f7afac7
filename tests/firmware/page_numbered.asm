; SPDX-FileCopyrightText: 2026 The Abacore developers
; SPDX-License-Identifier: GPL-3.0-or-later

; Abacore test firmware, pages 1 and 3-7: nothing but the page's own number in its first
; byte, which the power-on self-test reads through the paging window. PAGE comes from the
; assembler's command line (--equ PAGE=n).

        org 4000h
        db PAGE
        org 7FFFh
        db 0FFh                         ; the page is 16 KB long
