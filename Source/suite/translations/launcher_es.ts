<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>MainWindow</name>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Homepage</source>
        <extracomment>Caption on the small home page button&apos;s picture, which leaves it about 75 pixels: keep it short</extracomment>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Purchase</source>
        <extracomment>Caption on the small purchase button&apos;s picture, which leaves it about 75 pixels: keep it short</extracomment>
        <translation>Comprar</translation>
    </message>
    <message>
        <source>opens %1 in the browser</source>
        <extracomment>What a screen reader says of the Homepage and Purchase buttons. %1 is the web address the button opens: keep %1 in the sentence</extracomment>
        <translation>abre %1 en el navegador</translation>
    </message>
</context>
</TS>
