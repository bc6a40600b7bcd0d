;
; TALVERO.CTL of the demo BBS. DEMO.BAT runs talvero.exe in the DEMO folder,
; so the names below are taken from there. The TALVERO.CTL beside
; talvero.exe in the folder above is the example to edit for your own BBS.
;
BBS The Velvet Modem BBS
TEXTPATH txt
LASTCALL ra\LASTCALL.BBS
VELMOX 1 velmox\HISTORY.DAT
