1\ The objective grows without limit along x.
Maximize
 value: x + y
Subject To
 only: x - y <= 1
End
