BBS The Board
TEXTPATH txt
LASTCALL data\LASTCALL.BBS
VELMOX 2 mailer/HISTORY.DAT
BINKD 3 binkd\binkd.log
