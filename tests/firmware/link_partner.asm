; SPDX-FileCopyrightText: 2026 The Abacore developers
; SPDX-License-Identifier: GPL-3.0-or-later

; Abacore test firmware, page 0: the calculator's side of the link cable, written from the
; protocol: the bit handshake on port 7, packets, and the manual transfer in both directions.
;
;   F1  receive: every variable (or backup) the computer sends is stored as an entry at
;       LINK_STORE, until the computer's EOT;
;   F2  send what the last F1 stored (all of it, in order), or, when it stored nothing, the
;       built-in variable ABA;
;   F3  send the built-in backup;
;   F4  the next partner mode (MODE_*): normal, SKIP, EXIT, out of memory, ERR once, ERR
;       always, quiet.
; Each command shows the link page: the last variable's name, type and length, the mode, how
; the command ended and the number of variables stored. Any other key shows the counters again.
;
; The commands run from the idle loop with interrupts disabled. Every wait for the computer
; counts its reads and gives up after 65536 (FIRST_ROUNDS times that for the first packet of
; a receive): the calculator never hangs on a silent cable.

; ---- keys (called by the keypad interrupt with the delivered key in A, IX = VARS)

linkKey:
        cp KEY_F4
        jr c, _lkOther
        cp KEY_F1 + 1
        jr nc, _lkOther
        ld (ix + V_LINK_KEY), a
        ret
_lkOther:
        res F_LINK_PAGE, (ix + V_FLAGS)
        ret

; ---- the command (called by the idle loop)

runLinkCommand:
        ld a, (VARS + V_LINK_KEY)
        or a
        ret z
        di
        ld b, a
        ld ix, VARS
        xor a
        ld (ix + V_LINK_KEY), a
        set F_LINK_PAGE, (ix + V_FLAGS)
        set F_DIRTY, (ix + V_FLAGS)
        ld a, b
        cp KEY_F4
        jr nz, _rlTransfer
        ld a, (ix + V_LINK_MODE)
        inc a
        cp MODE_COUNT
        jr c, _rlMode
        xor a
_rlMode:
        ld (ix + V_LINK_MODE), a
        ret
_rlTransfer:
        ld a, (ix + V_LINK_MODE)        ; the ERR answers this command gives
        ld c, 0
        cp MODE_ERR_ONCE
        jr nz, _rlNotOnce
        ld c, 1
_rlNotOnce:
        cp MODE_ERR_ALWAYS
        jr nz, _rlNotAlways
        ld c, 0FFh
_rlNotAlways:
        ld (ix + V_LINK_ERRS), c
        ld a, 1
        ld (ix + V_LINK_ROUNDS), a
        ld a, LINK_RELEASE
        out (PORT_LINK), a
        ld a, b
        cp KEY_F1
        jp z, linkReceive
        cp KEY_F2
        jp z, linkSendStored
        jp linkSendBackup

; The command's end: A = STATUS_*.
setStatus:
        ld (VARS + V_LINK_STATUS), a
        ret
statusTime:
        ld a, STATUS_TIME
        jr setStatus
statusError:
        ld a, STATUS_ERROR
        jr setStatus
statusQuiet:
        ld a, STATUS_QUIET
        jr setStatus

; ---- receiving (F1)

linkReceive:
        xor a
        ld (ix + V_LINK_COUNT), a
        ld (ix + V_LINK_SHOWN), a
        ld a, STATUS_OK
        ld (ix + V_LINK_STATUS), a
        ld a, FIRST_ROUNDS
        ld (ix + V_LINK_ROUNDS), a
        ld hl, LINK_STORE
        ld (VARS + V_LINK_ENTRY), hl
_lrNext:
        ld hl, (VARS + V_LINK_ENTRY)    ; the header goes after the entry's length byte
        inc hl
        ld bc, 12
        call receivePacket
        jp c, statusTime
        cp CMD_EOT
        jp z, _lrEot
        cp CMD_VAR
        jp nz, statusError
        ld a, (ix + V_LINK_SUMOK)
        or a
        jr nz, _lrHeader
        ld a, CMD_ERR                   ; the VAR again, please
        call sendEmpty
        jp c, statusTime
        jr _lrNext
_lrHeader:
        ld hl, (VARS + V_LINK_ENTRY)
        ld a, (VARS + V_LINK_LEN)
        ld (hl), a
        call entryParts
        ld a, (ix + V_LINK_MODE)
        cp MODE_QUIET
        jp z, statusQuiet
        ld a, CMD_ACK
        call sendEmpty
        jp c, statusTime
        ld a, (ix + V_LINK_MODE)
        ld c, SKIP_SKIP
        cp MODE_SKIP
        jr z, _lrRefuse
        ld c, SKIP_EXIT
        cp MODE_EXIT
        jr z, _lrRefuse
        ld c, SKIP_MEMORY
        cp MODE_MEMORY
        jr z, _lrRefuse
        call entryEnd                   ; room for the data?
        jr c, _lrRefuse
        ld de, LINK_STORE_END + 1
        or a
        sbc hl, de
        jr nc, _lrRefuse
        ld a, CMD_CTS
        call sendEmpty
        jp c, statusTime
        call expectAck
        jp c, statusTime
        call receiveParts
        jp c, statusTime
        jp nz, statusError
        call showEntry                  ; whole: stored and counted
        inc (ix + V_LINK_COUNT)
        call entryEnd
        ld (VARS + V_LINK_ENTRY), hl
        jp _lrNext
_lrRefuse:                              ; C = SKIP_*
        ld (ix + V_LINK_REPLY), c
        ld hl, VARS + V_LINK_REPLY
        ld bc, 1
        ld a, CMD_SKIP
        call sendPacket
        jp c, statusTime
        call expectAck
        jp c, statusTime
        ld a, (ix + V_LINK_REPLY)
        cp SKIP_EXIT
        ld a, STATUS_EXIT
        jp z, setStatus
        ld a, (ix + V_LINK_REPLY)
        cp SKIP_MEMORY
        ld a, STATUS_MEMORY
        jr z, _lrRefused
        ld a, STATUS_SKIP
_lrRefused:
        ld (ix + V_LINK_STATUS), a
        jp _lrNext
_lrEot:
        ld a, CMD_ACK
        call sendEmpty
        jp c, statusTime
        ret

; Receives the entry's data parts into the store, after its header. Carry: the computer
; stopped answering; NZ: an unexpected packet.
receiveParts:
        call entryData
        ld iy, VARS + V_LINK_PLEN
        ld a, (ix + V_LINK_PARTS)
_rpPart:
        push af
        ld c, (iy + 0)
        ld b, (iy + 1)
_rpAgain:
        push hl
        push bc
        call receivePacket
        pop bc
        pop hl
        jr c, _rpFail
        cp CMD_DATA
        jr nz, _rpUnexpected
        push hl                         ; exactly the part's length
        ld hl, (VARS + V_LINK_LEN)
        or a
        sbc hl, bc
        pop hl
        jr nz, _rpUnexpected
        ld a, (ix + V_LINK_SUMOK)       ; a bad checksum, or the mode's ERR: the same again
        or a
        jr z, _rpErr
        ld a, (ix + V_LINK_ERRS)
        or a
        jr z, _rpAck
        dec (ix + V_LINK_ERRS)
_rpErr:
        ld a, CMD_ERR
        call answer
        jr c, _rpFail
        jr _rpAgain
_rpAck:
        ld a, CMD_ACK
        call answer
        jr c, _rpFail
        add hl, bc                      ; the next part follows
        inc iy
        inc iy
        pop af
        dec a
        jr nz, _rpPart
        xor a                           ; Z, no carry
        ret
_rpUnexpected:
        pop af
        or 1                            ; NZ, no carry
        ret
_rpFail:
        pop af
        scf
        ret

; sendEmpty keeping BC and HL.
answer:
        push hl
        push bc
        call sendEmpty
        pop bc
        pop hl
        ret

; ---- sending (F2, F3)

linkSendStored:
        ld a, (ix + V_LINK_COUNT)
        ld hl, LINK_STORE
        or a
        jr nz, sendEntries
        ld hl, builtinVariable
        ld a, 1
        jr sendEntries

linkSendBackup:
        ld hl, builtinBackup
        ld a, 1

; Sends A entries from HL, one after the other, then EOT.
sendEntries:
        ld (ix + V_LINK_LEFT), a
        ld a, STATUS_SENT
        ld (ix + V_LINK_STATUS), a
_seNext:
        ld (VARS + V_LINK_ENTRY), hl
        call entryParts
        call showEntry
        ld hl, (VARS + V_LINK_ENTRY)
        ld c, (hl)                      ; the header
        ld b, 0
        inc hl
        ld a, CMD_VAR
        call sendPacket
        jp c, statusTime
        ld a, (ix + V_LINK_MODE)
        cp MODE_QUIET
        jp z, statusQuiet
        call expectAck
        jp c, statusTime
        ld hl, VARS + V_LINK_REPLY      ; CTS, or SKIP/EXIT
        ld bc, 1
        call receivePacket
        jp c, statusTime
        cp CMD_CTS
        jr z, _seCts
        cp CMD_SKIP
        jp nz, statusError
        ld a, CMD_ACK
        call sendEmpty
        jp c, statusTime
        ld a, (ix + V_LINK_REPLY)
        cp SKIP_EXIT
        ld a, STATUS_EXIT
        jp z, setStatus
        ld a, STATUS_SKIP
        ld (ix + V_LINK_STATUS), a
        jr _seAfter
_seCts:
        ld a, CMD_ACK
        call sendEmpty
        jp c, statusTime
        call sendParts
        jp c, statusTime
        jp nz, statusError
_seAfter:
        call entryEnd
        dec (ix + V_LINK_LEFT)
        jr nz, _seNext
        ld a, CMD_EOT
        call sendEmpty
        jp c, statusTime
        call expectAck
        jp c, statusTime
        ret

; Sends the entry's data parts, each again after an ERR. Carry: no answer; NZ: unexpected.
sendParts:
        call entryData
        ld iy, VARS + V_LINK_PLEN
        ld a, (ix + V_LINK_PARTS)
_spPart:
        push af
        ld c, (iy + 0)
        ld b, (iy + 1)
_spAgain:
        push hl
        push bc
        ld a, CMD_DATA
        call sendPacket
        jr c, _spFailPop
        ld hl, 0
        ld bc, 0
        call receivePacket
        pop bc
        pop hl
        jr c, _spFail
        cp CMD_ERR
        jr z, _spAgain
        cp CMD_ACK
        jr nz, _spUnexpected
        add hl, bc
        inc iy
        inc iy
        pop af
        dec a
        jr nz, _spPart
        xor a
        ret
_spUnexpected:
        pop af
        or 1
        ret
_spFailPop:
        pop bc
        pop hl
_spFail:
        pop af
        scf
        ret

; ---- entries

; From the entry at V_LINK_ENTRY: its parts' count and lengths, and their sum in V_LINK_TOTAL
; (0FFFFh when the sum does not fit). A header of nine bytes with the backup's type announces
; three parts; any other, one.
entryParts:
        ld hl, (VARS + V_LINK_ENTRY)
        ld e, (hl)                      ; the header's length
        inc hl
        ld c, (hl)
        inc hl
        ld b, (hl)
        inc hl
        ld (VARS + V_LINK_PLEN), bc
        ld a, 1
        ld d, a
        ld a, (hl)                      ; the type
        cp BACKUP_TYPE
        jr nz, _epCount
        ld a, e
        cp 9
        jr nz, _epCount
        inc hl
        ld c, (hl)
        inc hl
        ld b, (hl)
        inc hl
        ld (VARS + V_LINK_PLEN + 2), bc
        ld c, (hl)
        inc hl
        ld b, (hl)
        ld (VARS + V_LINK_PLEN + 4), bc
        ld d, 3
_epCount:
        ld (ix + V_LINK_PARTS), d
        ld b, d
        ld hl, 0
        ld de, VARS + V_LINK_PLEN
_epAdd:
        ld a, (de)
        add a, l
        ld l, a
        inc de
        ld a, (de)
        adc a, h
        ld h, a
        inc de
        jr c, _epHuge
        djnz _epAdd
        ld (VARS + V_LINK_TOTAL), hl
        ret
_epHuge:
        ld hl, 0FFFFh
        ld (VARS + V_LINK_TOTAL), hl
        ret

; HL = the entry's first data byte.
entryData:
        ld hl, (VARS + V_LINK_ENTRY)
        ld e, (hl)
        ld d, 0
        inc hl
        add hl, de
        ret

; HL = the byte after the entry; carry when that lies past 0FFFFh.
entryEnd:
        call entryData
        ld de, (VARS + V_LINK_TOTAL)
        add hl, de
        ret

; The entry becomes what the link page shows.
showEntry:
        ld hl, (VARS + V_LINK_ENTRY)
        inc hl
        inc hl
        inc hl
        ld a, (hl)                      ; the type
        ld (ix + V_LINK_TYPE), a
        ld de, (VARS + V_LINK_TOTAL)
        ld (VARS + V_LINK_SHOWLEN), de
        ld a, (ix + V_LINK_PARTS)
        cp 3
        ld a, 2
        jr z, _shDone
        inc hl
        ld a, (hl)                      ; the name: at most 8 bytes shown
        cp 9
        jr c, _shLength
        ld a, 8
_shLength:
        ld (ix + V_LINK_NAMELEN), a
        inc hl
        ld de, VARS + V_LINK_NAME
        ld c, a
        ld b, 0
        or a
        jr z, _shNamed
        ldir
_shNamed:
        ld a, 1
_shDone:
        ld (ix + V_LINK_SHOWN), a
        ret

; ---- packets

; Z when command A carries data and a checksum.
carriesData:
        cp CMD_VAR
        ret z
        cp CMD_DATA
        ret z
        cp CMD_SKIP
        ret z
        cp CMD_REQ
        ret z
        cp CMD_RTS
        ret

; A packet without data (its length field 0): command A.
sendEmpty:
        ld bc, 0

; Sends command A from this calculator with BC bytes of data at HL (for the commands that carry
; data). The mode's ERR answers also spoil DATA checksums here. Carry: no answer.
sendPacket:
        ld (ix + V_LINK_OUTCMD), a
        ld a, MID_CALCULATOR
        call sendByte
        ret c
        ld a, (ix + V_LINK_OUTCMD)
        call sendByte
        ret c
        ld a, c
        call sendByte
        ret c
        ld a, b
        call sendByte
        ret c
        ld a, (ix + V_LINK_OUTCMD)
        call carriesData
        jr z, _spkData
        or a
        ret
_spkData:
        ld de, 0
_spkByte:
        ld a, b
        or c
        jr z, _spkSum
        ld a, (hl)
        add a, e
        ld e, a
        jr nc, _spkNoCarry
        inc d
_spkNoCarry:
        ld a, (hl)
        call sendByte
        ret c
        inc hl
        dec bc
        jr _spkByte
_spkSum:
        ld a, (ix + V_LINK_OUTCMD)
        cp CMD_DATA
        jr nz, _spkSend
        ld a, (ix + V_LINK_ERRS)
        or a
        jr z, _spkSend
        dec (ix + V_LINK_ERRS)
        inc de                          ; a checksum the computer must refuse
_spkSend:
        ld a, e
        call sendByte
        ret c
        ld a, d
        jp sendByte

; Receives a packet from the computer: its header into V_LINK_HEAD, its data (at most BC
; bytes) to HL. Returns A = the command, V_LINK_SUMOK = 1 when the checksum matched (always
; for a command without data). Carry: no answer, another machine ID, or more data than room.
receivePacket:
        ld (VARS + V_LINK_CAP), bc
        push hl
        ld hl, VARS + V_LINK_HEAD
        ld b, 4
_rcHead:
        call receiveByte
        jr c, _rcFailPop
        ld (hl), a
        inc hl
        djnz _rcHead
        pop hl
        ld a, 1
        ld (ix + V_LINK_SUMOK), a
        ld a, (ix + V_LINK_HEAD)
        cp MID_COMPUTER
        scf
        ret nz
        ld a, (ix + V_LINK_HEAD + 1)
        call carriesData
        jr nz, _rcDone
        ld bc, (VARS + V_LINK_HEAD + 2)
        ld (VARS + V_LINK_LEN), bc
        push hl
        ld hl, (VARS + V_LINK_CAP)
        or a
        sbc hl, bc
        pop hl
        ret c
        ld de, 0
_rcByte:
        ld a, b
        or c
        jr z, _rcSum
        call receiveByte
        ret c
        ld (hl), a
        inc hl
        add a, e
        ld e, a
        jr nc, _rcNoCarry
        inc d
_rcNoCarry:
        dec bc
        jr _rcByte
_rcSum:
        call receiveByte
        ret c
        sub e
        ld c, a                         ; 0 when the low byte matched
        call receiveByte
        ret c
        sub d
        or c
        jr z, _rcDone
        xor a
        ld (ix + V_LINK_SUMOK), a
_rcDone:
        ld a, (ix + V_LINK_HEAD + 1)
        or a
        ret
_rcFailPop:
        pop hl
        ret

; Receives the computer's answer. Carry: none came, or it is no ACK.
expectAck:
        ld hl, 0
        ld bc, 0
        call receivePacket
        ret c
        cp CMD_ACK
        ret z
        scf
        ret

; Waits until IN 7 AND H equals L, at most 65536 reads. Carry: it never did. Keeps BC, HL.
waitLines:
        ld de, 0
_wlRead:
        in a, (PORT_LINK)
        and h
        cp l
        ret z
        dec de
        ld a, d
        or e
        jr nz, _wlRead
        scf
        ret

; ---- bits: least significant first; the sender pulls red for a 0, white for a 1, the
; receiver acknowledges on the other line, the sender releases, the receiver releases.

; Sends byte A. Carry: no acknowledgement (both lines are released). Keeps BC, DE, HL.
sendByte:
        push bc
        push de
        push hl
        ld c, a
        ld b, 8
_sbBit:
        ld hl, 0303h                    ; both lines high
        call waitLines
        jr c, _sbFail
        rr c
        jr c, _sbOne
        ld a, LINK_RED_LOW
        out (PORT_LINK), a
        ld hl, 0200h                    ; until white is low
        jr _sbAck
_sbOne:
        ld a, LINK_WHITE_LOW
        out (PORT_LINK), a
        ld hl, 0100h                    ; until red is low
_sbAck:
        call waitLines
        jr c, _sbFail
        ld a, LINK_RELEASE
        out (PORT_LINK), a
        djnz _sbBit
        or a
        jr _sbDone
_sbFail:
        ld a, LINK_RELEASE
        out (PORT_LINK), a
        scf
_sbDone:
        pop hl
        pop de
        pop bc
        ret

; Receives a byte into A, waiting V_LINK_ROUNDS x 65536 reads for each bit (then 1 again).
; Carry: no bit came, or both lines went low. Keeps BC, DE, HL.
receiveByte:
        push bc
        push de
        push hl
        ld b, 8
_rbBit:
        ld a, (VARS + V_LINK_ROUNDS)
        ld c, a
_rbRound:
        ld de, 0
_rbRead:
        in a, (PORT_LINK)
        and 3
        cp 3
        jr nz, _rbLine
        dec de
        ld a, d
        or e
        jr nz, _rbRead
        dec c
        jr nz, _rbRound
        jr _rbFail
_rbLine:
        cp 2                            ; red low: a 0, acknowledged on white
        jr z, _rbZero
        cp 1                            ; white low: a 1, acknowledged on red
        jr nz, _rbFail
        ld a, LINK_RED_LOW
        out (PORT_LINK), a
        ld hl, 0302h                    ; until white is high again (red still ours)
        scf
        jr _rbShift
_rbZero:
        ld a, LINK_WHITE_LOW
        out (PORT_LINK), a
        ld hl, 0301h                    ; until red is high again
        or a
_rbShift:
        push hl
        ld hl, VARS + V_LINK_BYTE
        rr (hl)
        pop hl
        call waitLines
        jr c, _rbFail
        ld a, LINK_RELEASE
        out (PORT_LINK), a
        djnz _rbBit
        ld a, 1
        ld (VARS + V_LINK_ROUNDS), a
        ld a, (VARS + V_LINK_BYTE)
        or a
        jr _rbDone
_rbFail:
        ld a, LINK_RELEASE
        out (PORT_LINK), a
        scf
_rbDone:
        pop hl
        pop de
        pop bc
        ret

; ---- what F2 (with nothing stored) and F3 send, as entries

; ABA: an untokenised program of three characters.
builtinVariable:
        db 4 + 3
        dw _bvEnd - _bvData
        db 12h, 3, "ABA"
_bvData:
        dw 4
        db 0, "HI!"
_bvEnd:

; A backup of three parts: 16, 64 and 3 bytes.
builtinBackup:
        db 9
        dw _bb2 - _bb1
        db BACKUP_TYPE
        dw _bb3 - _bb2, _bbEnd - _bb3
        dw 8000h
_bb1:
        db "ABACORE BACKUP 1"
_bb2:
        db 00h, 01h, 02h, 03h, 04h, 05h, 06h, 07h, 08h, 09h, 0Ah, 0Bh, 0Ch, 0Dh, 0Eh, 0Fh
        db 10h, 11h, 12h, 13h, 14h, 15h, 16h, 17h, 18h, 19h, 1Ah, 1Bh, 1Ch, 1Dh, 1Eh, 1Fh
        db 0F0h, 0F1h, 0F2h, 0F3h, 0F4h, 0F5h, 0F6h, 0F7h, 0F8h, 0F9h, 0FAh, 0FBh, 0FCh, 0FDh, 0FEh, 0FFh
        db 55h, 0AAh, 55h, 0AAh, 55h, 0AAh, 55h, 0AAh, 55h, 0AAh, 55h, 0AAh, 55h, 0AAh, 55h, 0AAh
_bb3:
        db 85h, 86h, 87h
_bbEnd:
