<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>MainWindow</name>
    <message>
        <source>About</source>
        <translation>Over</translation>
    </message>
    <message>
        <source>Homepage</source>
        <extracomment>Caption on the small home page button&apos;s picture, which leaves it about 75 pixels: keep it short</extracomment>
        <translation>Website</translation>
    </message>
    <message>
        <source>Purchase</source>
        <extracomment>Caption on the small purchase button&apos;s picture, which leaves it about 75 pixels: keep it short</extracomment>
        <translation>Kopen</translation>
    </message>
    <message>
        <source>opens %1 in the browser</source>
        <extracomment>What a screen reader says of the Homepage and Purchase buttons. %1 is the web address the button opens: keep %1 in the sentence</extracomment>
        <translation>opent %1 in de browser</translation>
    </message>
</context>
</TS>
