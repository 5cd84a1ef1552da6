[playlist]
File2=/m/two.mp3
Title2=Two
File1=file://localhost/m/one.mp3
NumberOfEntries=2
Version=2
