; comment
   ; indented comment
lastcall  a.bbs  ignored
FOO bar

   
BBS  My  Board  
TEXTPATH C:\TXT  
VELMOX two
LF only
XLASTCALL after-ctrl-z
