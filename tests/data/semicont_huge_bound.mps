* BIG is 0 or between 2 and 1e10: an upper bound beyond what the engine takes for a
* semi-continuous column.
NAME          SEMICONT
ROWS
 N  COST
 G  DEMAND
COLUMNS
    BIG       COST         1.0         DEMAND       1.0
    SMALL     COST         3.0         DEMAND       1.0
RHS
    RHS       DEMAND       1.0
BOUNDS
 LO BND       BIG          2.0
 SC BND       BIG          1e10
 UP BND       SMALL        1.0
ENDATA
