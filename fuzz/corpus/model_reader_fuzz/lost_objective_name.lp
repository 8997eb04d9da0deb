1BJSENSE
    MAX
Cmize
 value: x + y
Subject To
End