<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sv_SE">
<context>
    <name>MainWindow</name>
    <message>
        <source>About</source>
        <translation>Om</translation>
    </message>
    <message>
        <source>Homepage</source>
        <extracomment>Caption on the small home page button&apos;s picture, which leaves it about 75 pixels: keep it short</extracomment>
        <translation>Startsida</translation>
    </message>
    <message>
        <source>Purchase</source>
        <extracomment>Caption on the small purchase button&apos;s picture, which leaves it about 75 pixels: keep it short</extracomment>
        <translation>Köp</translation>
    </message>
    <message>
        <source>opens %1 in the browser</source>
        <extracomment>What a screen reader says of the Homepage and Purchase buttons. %1 is the web address the button opens: keep %1 in the sentence</extracomment>
        <translation>öppnar %1 i webbläsaren</translation>
    </message>
</context>
</TS>
