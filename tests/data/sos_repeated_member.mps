* The set names PARTA twice, which the optimiser refuses as bad data.
NAME          MIPSOS
ROWS
 N  OBJ
 L  CAP
 G  NEED
 L  PAIR
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    ITEMS     OBJ         -3.0         CAP          2.0
    ITEMS     NEED         1.0
    MARKER                 'MARKER'                 'INTEND'
    FLAG      OBJ          2.0         CAP          1.0
    FLAG      PAIR         1.0
    PARTA     OBJ         -1.0         CAP          1.0
    PARTA     PAIR         1.0
    PARTB     OBJ         -1.5         CAP          1.0
    PARTB     PAIR         1.0
    EXTRA     OBJ         -2.0         CAP          1.0
    EXTRA     NEED         1.0
RHS
    RHS       CAP         11.5         NEED         1.0
    RHS       PAIR         3.0
BOUNDS
 UP BND       ITEMS        4.0
 BV BND       FLAG
 UP BND       PARTA        3.0
 UP BND       PARTB        3.0
 LO BND       EXTRA        1.5
 SC BND       EXTRA        4.0
SOS
 S1
   PARTA                1.0
   PARTB                2.0
   PARTA                3.0
ENDATA
