[Menu]
File=A
[Menu]
View=B
=nameless
[Unknown]
X=Y
