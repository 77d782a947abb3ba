<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of Vantrel's web page that the window does not have; the page takes the
     texts it shares with the window from vantrel_en.ts (web/tools/texts.mjs). The source
     texts are Chinese, shown under a Chinese browser language; every other language gets
     these. -->
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>VantrelWeb</name>
    <message>
        <source>把一张图片做成 144 × 144 的动画 GIF 头像。图片只在你的设备上处理，不会上传。</source>
        <extracomment>the page's first line</extracomment>
        <translation>Makes a picture a 144 × 144 animated GIF avatar. The picture is made into the avatar on your device and never uploaded.</translation>
    </message>
    <message>
        <source>语言</source>
        <extracomment>the language switch</extracomment>
        <translation>Language</translation>
    </message>
    <message>
        <source>头像</source>
        <extracomment>heading of the panel, the buttons and the preview (for screen readers)</extracomment>
        <translation>Avatar</translation>
    </message>
    <message>
        <source>头像面板</source>
        <extracomment>the panel's label for screen readers</extracomment>
        <translation>Avatar panel</translation>
    </message>
    <message>
        <source>裁剪时拖动图片移动方块，用滚轮、双指或 + 和 − 键缩放，方向键移动。</source>
        <extracomment>below the panel: how the square of fit crop is moved and zoomed</extracomment>
        <translation>With fit crop, drag the picture to move its square; zoom with the wheel, two fingers or the + and − keys, move with the arrow keys.</translation>
    </message>
    <message>
        <source>预览</source>
        <extracomment>the preview card's label for screen readers</extracomment>
        <translation>Preview</translation>
    </message>
    <message>
        <source>输出设置</source>
        <extracomment>heading of quality, compact file and fit</extracomment>
        <translation>Output settings</translation>
    </message>
    <message>
        <source>结果</source>
        <extracomment>heading of the progress and the message (for screen readers)</extracomment>
        <translation>Result</translation>
    </message>
    <message>
        <source>正在生成…</source>
        <extracomment>beside the progress bar while the avatar is made</extracomment>
        <translation>Making…</translation>
    </message>
    <message>
        <source>下载 %1</source>
        <extracomment>the download of the avatar made; the file's name</extracomment>
        <translation>Download %1</translation>
    </message>
    <message>
        <source>可以打开的格式：%1（不读 TIFF、HEIF 和 AVIF）</source>
        <extracomment>the formats the page reads, as the module lists them</extracomment>
        <translation>Opens %1 (not TIFF, HEIF or AVIF)</translation>
    </message>
    <message>
        <source>把图片拖到页面上，或者粘贴图片，也可以打开它。</source>
        <extracomment>how else a picture is opened</extracomment>
        <translation>Drop a picture anywhere on the page or paste one, or open it.</translation>
    </message>
    <message>
        <source>放开以打开图片</source>
        <extracomment>shown while a file is dragged over the page</extracomment>
        <translation>Drop to open the picture</translation>
    </message>
</context>
</TS>
