* An unknown row type (Q): the reader warns of its line, then gives up with a message that
* names none.
NAME          BADROW
ROWS
 N  COST
 Q  LIM
COLUMNS
    X         COST         1.0
ENDATA
