<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hi_IN">
<context>
    <name>MainWindow</name>
    <message>
        <source>About</source>
        <translation>परिचय</translation>
    </message>
    <message>
        <source>Homepage</source>
        <extracomment>Caption on the small home page button&apos;s picture, which leaves it about 75 pixels: keep it short</extracomment>
        <translation>होम पेज</translation>
    </message>
    <message>
        <source>Purchase</source>
        <extracomment>Caption on the small purchase button&apos;s picture, which leaves it about 75 pixels: keep it short</extracomment>
        <translation>खरीदें</translation>
    </message>
    <message>
        <source>opens %1 in the browser</source>
        <extracomment>What a screen reader says of the Homepage and Purchase buttons. %1 is the web address the button opens: keep %1 in the sentence</extracomment>
        <translation>%1 को ब्राउज़र में खोलता है</translation>
    </message>
</context>
</TS>
