<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Chinese texts of Vantrel: the texts written in English first, the reasons of the program's
     errors (src/io/Cause.h) that the classic program did not have (a decoder's, the avatar
     job's, a place's), so that under a Chinese locale every reason reads in Chinese, as the
     classic texts do. Built with lrelease into the window; vantrel-cli speaks English. -->
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Vantrel</name>
    <message>
        <source>%1: %2</source>
        <extracomment>reason: a file&apos;s name, then why it failed</extracomment>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <extracomment>reason: a picture file of no bytes</extracomment>
        <translation>文件是空的</translation>
    </message>
    <message>
        <source>the high-quality conversion needs %1, which cannot be loaded</source>
        <extracomment>reason: %1: libimagequant&apos;s file name</extracomment>
        <translation>高画质转换需要 %1，但无法载入它</translation>
    </message>
    <message>
        <source>libimagequant failed (error %1)</source>
        <extracomment>reason: %1: libimagequant&apos;s error number</extracomment>
        <translation>libimagequant 失败（错误 %1）</translation>
    </message>
    <message>
        <source>a size limit needs the high quality: the classic bytes are fixed</source>
        <extracomment>reason: a size limit asked of the classic quality</extracomment>
        <translation>文件大小上限需要高画质：经典画质的字节是固定的</translation>
    </message>
    <message>
        <source>no setting makes the file %1 bytes or smaller: the smallest reached is %2 bytes</source>
        <extracomment>reason: %1: the size limit, %2: the smallest file made, in bytes</extracomment>
        <translation>没有一种设置能使文件不超过 %1 字节：最小只能做到 %2 字节</translation>
    </message>
    <message>
        <source>fewer than 6 bytes</source>
        <extracomment>reason: Decoding pictures (picture/), any format</extracomment>
        <translation>少于 6 个字节</translation>
    </message>
    <message>
        <source>unknown signature</source>
        <extracomment>reason: the first bytes name no format of the table</extracomment>
        <translation>无法识别的文件签名</translation>
    </message>
    <message>
        <source>picture has a side of 0 pixels</source>
        <extracomment>reason: Decoding pictures (picture/), any format</extracomment>
        <translation>图片有一边为 0 像素</translation>
    </message>
    <message>
        <source>picture exceeds 16384 pixels on a side</source>
        <extracomment>reason: Decoding pictures (picture/), any format</extracomment>
        <translation>图片一边超过 16384 像素</translation>
    </message>
    <message>
        <source>picture exceeds 67108864 pixels</source>
        <extracomment>reason: Decoding pictures (picture/), any format</extracomment>
        <translation>图片超过 67108864 像素</translation>
    </message>
    <message>
        <source>not enough memory for the picture</source>
        <extracomment>reason: Decoding pictures (picture/), any format</extracomment>
        <translation>内存不足，无法容纳图片</translation>
    </message>
    <message>
        <source>the picture was read for smaller draws only</source>
        <extracomment>reason: a picture read for small draws only, drawn larger</extracomment>
        <translation>图片只为较小的绘制而读取</translation>
    </message>
    <message>
        <source>BMP file ends inside its headers</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 文件在文件头中结束</translation>
    </message>
    <message>
        <source>BMP info header size is not 12, 16, 40, 52, 56, 64, 108 or 124</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 信息头的大小不是 12、16、40、52、56、64、108 或 124</translation>
    </message>
    <message>
        <source>BMP bit depth is not 1, 4, 8, 16, 24 or 32</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 位深不是 1、4、8、16、24 或 32</translation>
    </message>
    <message>
        <source>BMP width is 0</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 宽度为 0</translation>
    </message>
    <message>
        <source>BMP width is negative</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 宽度为负数</translation>
    </message>
    <message>
        <source>BMP height is 0</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 高度为 0</translation>
    </message>
    <message>
        <source>icon image is stored top-down</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>图标图像自上而下存储</translation>
    </message>
    <message>
        <source>BMP colour masks with a depth other than 16 or 32 bits</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 颜色掩码所配的位深不是 16 或 32 位</translation>
    </message>
    <message>
        <source>BMP colour masks overlap, have gaps or exceed the depth</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 颜色掩码相互重叠、有空隙或超出位深</translation>
    </message>
    <message>
        <source>BMP compression is not none, run-length or colour masks</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 压缩方式不是无压缩、行程编码或颜色掩码</translation>
    </message>
    <message>
        <source>BMP run-length compression does not match the bit depth</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 行程编码与位深不符</translation>
    </message>
    <message>
        <source>BMP run-length pixels are stored top-down</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 行程编码的像素自上而下存储</translation>
    </message>
    <message>
        <source>BMP colour table is longer than its depth allows</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 颜色表比位深允许的更长</translation>
    </message>
    <message>
        <source>BMP colour table is cut short</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 颜色表被截断</translation>
    </message>
    <message>
        <source>BMP pixel offset points into its headers</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 像素偏移指向文件头内部</translation>
    </message>
    <message>
        <source>BMP pixel offset is past the end of the file</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 像素偏移超出文件末尾</translation>
    </message>
    <message>
        <source>BMP pixels end before the last row</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 像素在最后一行之前结束</translation>
    </message>
    <message>
        <source>BMP pixel names a colour past the colour table</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 像素引用了颜色表之外的颜色</translation>
    </message>
    <message>
        <source>BMP run or skip goes past the end of its line</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 行程或跳过超出了所在行的末尾</translation>
    </message>
    <message>
        <source>BMP skip goes past the last row</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 跳过超出了最后一行</translation>
    </message>
    <message>
        <source>BMP run-length data ends before the last row</source>
        <extracomment>reason: BMP, and the bitmaps inside icon and cursor files</extracomment>
        <translation>BMP 行程编码数据在最后一行之前结束</translation>
    </message>
    <message>
        <source>icon directory has an unknown type</source>
        <extracomment>reason: Icon and cursor</extracomment>
        <translation>图标目录的类型未知</translation>
    </message>
    <message>
        <source>icon directory lists no images</source>
        <extracomment>reason: Icon and cursor</extracomment>
        <translation>图标目录没有列出图像</translation>
    </message>
    <message>
        <source>icon directory is longer than the file</source>
        <extracomment>reason: Icon and cursor</extracomment>
        <translation>图标目录比文件更长</translation>
    </message>
    <message>
        <source>icon image lies outside the file</source>
        <extracomment>reason: Icon and cursor</extracomment>
        <translation>图标图像位于文件之外</translation>
    </message>
    <message>
        <source>icon image ends inside its colours or mask</source>
        <extracomment>reason: Icon and cursor</extracomment>
        <translation>图标图像在颜色或掩码中结束</translation>
    </message>
    <message>
        <source>PCX file ends inside its header</source>
        <extracomment>reason: PCX</extracomment>
        <translation>PCX 文件在文件头中结束</translation>
    </message>
    <message>
        <source>PCX header is not run-length encoded</source>
        <extracomment>reason: PCX</extracomment>
        <translation>PCX 文件头不是行程编码</translation>
    </message>
    <message>
        <source>PCX window ends before it starts</source>
        <extracomment>reason: PCX</extracomment>
        <translation>PCX 窗口的结束位置在起始位置之前</translation>
    </message>
    <message>
        <source>PCX depth and planes are not 8 x 1, 8 x 3 or 1 x 1</source>
        <extracomment>reason: PCX</extracomment>
        <translation>PCX 位深和平面数不是 8 x 1、8 x 3 或 1 x 1</translation>
    </message>
    <message>
        <source>PCX bytes per line are too few for the width</source>
        <extracomment>reason: PCX</extracomment>
        <translation>PCX 每行字节数不足以容纳宽度</translation>
    </message>
    <message>
        <source>PCX file is too short for its palette</source>
        <extracomment>reason: PCX</extracomment>
        <translation>PCX 文件太短，容不下调色板</translation>
    </message>
    <message>
        <source>PCX palette marker is missing</source>
        <extracomment>reason: PCX</extracomment>
        <translation>缺少 PCX 调色板标记</translation>
    </message>
    <message>
        <source>PCX data ends before the last line</source>
        <extracomment>reason: PCX</extracomment>
        <translation>PCX 数据在最后一行之前结束</translation>
    </message>
    <message>
        <source>PCX run goes past the end of its line</source>
        <extracomment>reason: PCX</extracomment>
        <translation>PCX 行程超出了所在行的末尾</translation>
    </message>
    <message>
        <source>GIF file ends inside its header</source>
        <extracomment>reason: GIF</extracomment>
        <translation>GIF 文件在文件头中结束</translation>
    </message>
    <message>
        <source>GIF has no image before its trailer</source>
        <extracomment>reason: GIF</extracomment>
        <translation>GIF 在结束符之前没有图像</translation>
    </message>
    <message>
        <source>GIF blocks before the first image are damaged</source>
        <extracomment>reason: GIF</extracomment>
        <translation>GIF 第一个图像之前的数据块已损坏</translation>
    </message>
    <message>
        <source>GIF image descriptor is damaged</source>
        <extracomment>reason: GIF</extracomment>
        <translation>GIF 图像描述符已损坏</translation>
    </message>
    <message>
        <source>GIF code size is out of range (1 to 8)</source>
        <extracomment>reason: GIF</extracomment>
        <translation>GIF 编码长度超出范围（1 到 8）</translation>
    </message>
    <message>
        <source>GIF image has no colour table</source>
        <extracomment>reason: GIF</extracomment>
        <translation>GIF 图像没有颜色表</translation>
    </message>
    <message>
        <source>GIF data ends before the last pixel</source>
        <extracomment>reason: GIF</extracomment>
        <translation>GIF 数据在最后一个像素之前结束</translation>
    </message>
    <message>
        <source>GIF end code comes before the last pixel</source>
        <extracomment>reason: GIF</extracomment>
        <translation>GIF 结束码出现在最后一个像素之前</translation>
    </message>
    <message>
        <source>GIF code is past the end of the dictionary</source>
        <extracomment>reason: GIF</extracomment>
        <translation>GIF 编码超出了字典的末尾</translation>
    </message>
    <message>
        <source>GIF pixel names a colour past the colour table</source>
        <extracomment>reason: GIF</extracomment>
        <translation>GIF 像素引用了颜色表之外的颜色</translation>
    </message>
    <message>
        <source>JPEG data ends inside its headers</source>
        <extracomment>reason: JPEG</extracomment>
        <translation>JPEG 数据在文件头中结束</translation>
    </message>
    <message>
        <source>JPEG headers are damaged</source>
        <extracomment>reason: JPEG</extracomment>
        <translation>JPEG 文件头已损坏</translation>
    </message>
    <message>
        <source>JPEG ends before its first scan</source>
        <extracomment>reason: JPEG</extracomment>
        <translation>JPEG 在第一次扫描之前结束</translation>
    </message>
    <message>
        <source>JPEG has more than 100 scans</source>
        <extracomment>reason: JPEG</extracomment>
        <translation>JPEG 的扫描超过 100 次</translation>
    </message>
    <message>
        <source>JPEG data ends inside a scan</source>
        <extracomment>reason: JPEG</extracomment>
        <translation>JPEG 数据在扫描中途结束</translation>
    </message>
    <message>
        <source>JPEG scan data is damaged</source>
        <extracomment>reason: JPEG</extracomment>
        <translation>JPEG 扫描数据已损坏</translation>
    </message>
    <message>
        <source>JPEG decoding needs more memory than 576 MiB</source>
        <extracomment>reason: JPEG</extracomment>
        <translation>JPEG 解码需要的内存超过 576 MiB</translation>
    </message>
    <message>
        <source>PNG file ends inside its header</source>
        <extracomment>reason: PNG</extracomment>
        <translation>PNG 文件在文件头中结束</translation>
    </message>
    <message>
        <source>PNG chunk is longer than the file</source>
        <extracomment>reason: PNG</extracomment>
        <translation>PNG 数据块比文件更长</translation>
    </message>
    <message>
        <source>PNG colour type is unknown</source>
        <extracomment>reason: PNG</extracomment>
        <translation>PNG 颜色类型未知</translation>
    </message>
    <message>
        <source>PNG chunks before the image data are damaged</source>
        <extracomment>reason: PNG</extracomment>
        <translation>PNG 图像数据之前的数据块已损坏</translation>
    </message>
    <message>
        <source>PNG palette is missing</source>
        <extracomment>reason: PNG</extracomment>
        <translation>缺少 PNG 调色板</translation>
    </message>
    <message>
        <source>PNG image data ends before the last row</source>
        <extracomment>reason: PNG</extracomment>
        <translation>PNG 图像数据在最后一行之前结束</translation>
    </message>
    <message>
        <source>PNG image data is damaged</source>
        <extracomment>reason: PNG</extracomment>
        <translation>PNG 图像数据已损坏</translation>
    </message>
    <message>
        <source>PNG pixel names a colour past the palette</source>
        <extracomment>reason: PNG</extracomment>
        <translation>PNG 像素引用了调色板之外的颜色</translation>
    </message>
    <message>
        <source>TIFF header or first directory is damaged or cut short</source>
        <extracomment>reason: TIFF</extracomment>
        <translation>TIFF 文件头或第一个目录已损坏或被截断</translation>
    </message>
    <message>
        <source>TIFF layout is not one that can be read</source>
        <extracomment>reason: TIFF</extracomment>
        <translation>TIFF 的布局无法读取</translation>
    </message>
    <message>
        <source>TIFF image data is damaged or cut short</source>
        <extracomment>reason: TIFF</extracomment>
        <translation>TIFF 图像数据已损坏或被截断</translation>
    </message>
    <message>
        <source>WebP file ends inside its headers</source>
        <extracomment>reason: WebP</extracomment>
        <translation>WebP 文件在文件头中结束</translation>
    </message>
    <message>
        <source>WebP headers are damaged</source>
        <extracomment>reason: WebP</extracomment>
        <translation>WebP 文件头已损坏</translation>
    </message>
    <message>
        <source>WebP file uses a feature that cannot be read</source>
        <extracomment>reason: WebP</extracomment>
        <translation>WebP 文件使用了无法读取的功能</translation>
    </message>
    <message>
        <source>WebP data ends before the last pixel</source>
        <extracomment>reason: WebP</extracomment>
        <translation>WebP 数据在最后一个像素之前结束</translation>
    </message>
    <message>
        <source>WebP image data is damaged</source>
        <extracomment>reason: WebP</extracomment>
        <translation>WebP 图像数据已损坏</translation>
    </message>
    <message>
        <source>WebP animation&apos;s first frame is damaged</source>
        <extracomment>reason: WebP</extracomment>
        <translation>WebP 动画的第一帧已损坏</translation>
    </message>
    <message>
        <source>HEIF file ends inside a box</source>
        <extracomment>reason: HEIF and AVIF (AV1 in a HEIF container)</extracomment>
        <translation>HEIF 文件在某个数据盒中结束</translation>
    </message>
    <message>
        <source>HEIF boxes are damaged</source>
        <extracomment>reason: HEIF and AVIF (AV1 in a HEIF container)</extracomment>
        <translation>HEIF 数据盒已损坏</translation>
    </message>
    <message>
        <source>HEIF file has no primary image</source>
        <extracomment>reason: HEIF and AVIF (AV1 in a HEIF container)</extracomment>
        <translation>HEIF 文件没有主图像</translation>
    </message>
    <message>
        <source>HEIF file exceeds libheif&apos;s limits (16384 pixels on a side, or too many boxes or items)</source>
        <extracomment>reason: HEIF and AVIF (AV1 in a HEIF container)</extracomment>
        <translation>HEIF 文件超出了 libheif 的限制（一边 16384 像素，或数据盒、项目过多）</translation>
    </message>
    <message>
        <source>HEIF coded image is larger than the size the file states</source>
        <extracomment>reason: HEIF and AVIF (AV1 in a HEIF container)</extracomment>
        <translation>HEIF 编码图像比文件声明的尺寸更大</translation>
    </message>
    <message>
        <source>HEIF file uses a feature that cannot be read</source>
        <extracomment>reason: HEIF and AVIF (AV1 in a HEIF container)</extracomment>
        <translation>HEIF 文件使用了无法读取的功能</translation>
    </message>
    <message>
        <source>HEIF image data is damaged</source>
        <extracomment>reason: HEIF and AVIF (AV1 in a HEIF container)</extracomment>
        <translation>HEIF 图像数据已损坏</translation>
    </message>
    <message>
        <source>HEIF and AVIF pictures need %1, which cannot be loaded</source>
        <extracomment>reason: %1: libheif&apos;s file name</extracomment>
        <translation>HEIF 和 AVIF 图片需要 %1，但无法载入它</translation>
    </message>
    <message>
        <source>TIFF pictures need %1, which cannot be loaded</source>
        <extracomment>reason: %1: libtiff&apos;s file name</extracomment>
        <translation>TIFF 图片需要 %1，但无法载入它</translation>
    </message>
    <message>
        <source>WebP pictures need %1, which cannot be loaded</source>
        <extracomment>reason: %1: libwebpdemux&apos;s file name</extracomment>
        <translation>WebP 图片需要 %1，但无法载入它</translation>
    </message>
    <message>
        <source>not a picture that can be read (%1): %2</source>
        <extracomment>reason: %1: the formats read; %2: the decoder&apos;s reason</extracomment>
        <translation>不是可以读取的图片（%1）：%2</translation>
    </message>
    <message>
        <source>the square&apos;s SIZE must be at least 1</source>
        <extracomment>reason: --crop X,Y,SIZE</extracomment>
        <translation>正方形的边长 SIZE 至少应为 1</translation>
    </message>
    <message>
        <source>the square %1,%2,%3 does not lie inside the %4 x %5 picture</source>
        <extracomment>reason: --crop&apos;s square, then the picture&apos;s size</extracomment>
        <translation>正方形 %1,%2,%3 不完全在 %4 x %5 的图片之内</translation>
    </message>
    <message>
        <source>not enough memory to draw its frames; no GIF is written</source>
        <extracomment>reason: The avatar job (avatar/); a reason beneath is the last %n</extracomment>
        <translation>内存不足，无法绘制动画帧；不写入 GIF</translation>
    </message>
    <message>
        <source>frame %1: %2; no GIF is written</source>
        <extracomment>reason: %1: the frame; %2: the composer&apos;s reason</extracomment>
        <translation>第 %1 帧：%2；不写入 GIF</translation>
    </message>
    <message>
        <source>not enough memory to make the avatar; no GIF is written</source>
        <extracomment>reason: The avatar job (avatar/); a reason beneath is the last %n</extracomment>
        <translation>内存不足，无法生成头像；不写入 GIF</translation>
    </message>
    <message>
        <source>cannot make the frames folder: %1</source>
        <extracomment>reason: %1: the system&apos;s reason</extracomment>
        <translation>无法创建帧文件夹：%1</translation>
    </message>
    <message>
        <source>cannot read the artwork now (%1); no avatar is made</source>
        <extracomment>reason: %1: the reason, which may pass</extracomment>
        <translation>暂时无法读取图案素材（%1）；不生成头像</translation>
    </message>
    <message>
        <source>empty file</source>
        <extracomment>reason: a piece of artwork of no bytes</extracomment>
        <translation>空文件</translation>
    </message>
    <message>
        <source>not a picture</source>
        <extracomment>reason: a piece of artwork that does not decode</extracomment>
        <translation>不是图片</translation>
    </message>
    <message>
        <source>frame %1 has a plain background</source>
        <extracomment>reason: what a missing background frame means</extracomment>
        <translation>第 %1 帧背景为纯色</translation>
    </message>
    <message>
        <source>its frames have no badge</source>
        <extracomment>reason: what a missing badge means</extracomment>
        <translation>它所在的帧没有徽章</translation>
    </message>
    <message>
        <source>an avatar is %2 to %3 pixels on a side, not %1</source>
        <extracomment>reason: the size asked is outside the avatar&apos;s sizes</extracomment>
        <translation>头像的边长为 %2 到 %3 像素，不能是 %1</translation>
    </message>
    <message>
        <source>cannot read the artwork folder: %1</source>
        <extracomment>reason: a user&apos;s artwork folder that cannot be read</extracomment>
        <translation>无法读取素材文件夹：%1</translation>
    </message>
    <message>
        <source>missing: the background frames begin with it</source>
        <extracomment>reason: a user&apos;s artwork folder without v1.bmp</extracomment>
        <translation>缺少此文件：背景帧从它开始</translation>
    </message>
    <message>
        <source>%1 is missing before it</source>
        <extracomment>reason: a piece of a user&apos;s artwork after a gap</extracomment>
        <translation>在它之前缺少 %1</translation>
    </message>
    <message>
        <source>an artwork folder holds at most %1 background frames and %1 badges</source>
        <extracomment>reason: a user&apos;s artwork folder with too many pieces</extracomment>
        <translation>素材文件夹最多容纳 %1 个背景帧和 %1 个徽章</translation>
    </message>
    <message>
        <source>%1 x %2, not square</source>
        <extracomment>reason: a background frame of a user&apos;s that is not square</extracomment>
        <translation>%1 x %2，不是正方形</translation>
    </message>
    <message>
        <source>%1 x %1: the background frames are %2 to %3 pixels on a side</source>
        <extracomment>reason: a background frame of a user&apos;s too small or too large</extracomment>
        <translation>%1 x %1：背景帧的边长须为 %2 到 %3 像素</translation>
    </message>
    <message>
        <source>%1 x %1, but %2 is %3 x %3: the background frames are all of one size</source>
        <extracomment>reason: a background frame of a user&apos;s of another size than the first</extracomment>
        <translation>%1 x %1，而 %2 是 %3 x %3：背景帧的大小须一致</translation>
    </message>
    <message>
        <source>the artwork is not used</source>
        <extracomment>reason: what a refused piece of a user&apos;s artwork folder means</extracomment>
        <translation>不使用这套素材</translation>
    </message>
    <message>
        <source>the artwork folder cannot be used (see above); no avatar is made</source>
        <extracomment>reason: a user&apos;s artwork folder that cannot be used</extracomment>
        <translation>素材文件夹无法使用（见上）；不生成头像</translation>
    </message>
    <message>
        <source>a folder, not a picture: a batch with -r (--recursive) makes the pictures under it</source>
        <extracomment>reason: vantrel-cli&apos;s picture that is a folder</extracomment>
        <translation>这是文件夹，不是图片：批量处理时加 -r（--recursive）可处理其中的图片</translation>
    </message>
    <message>
        <source>it belongs to another user</source>
        <extracomment>reason: Places for the skin files and frames (avatar/Places.h)</extracomment>
        <translation>它属于另一个用户</translation>
    </message>
    <message>
        <source>others may write to it</source>
        <extracomment>reason: Places for the skin files and frames (avatar/Places.h)</extracomment>
        <translation>其他用户可以写入它</translation>
    </message>
    <message>
        <source>others may enter it</source>
        <extracomment>reason: Places for the skin files and frames (avatar/Places.h)</extracomment>
        <translation>其他用户可以进入它</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <extracomment>reason: Places for the skin files and frames (avatar/Places.h)</extracomment>
        <translation>它是符号链接</translation>
    </message>
    <message>
        <source>neither XDG_CACHE_HOME nor HOME names a folder</source>
        <extracomment>reason: Places for the skin files and frames (avatar/Places.h)</extracomment>
        <translation>XDG_CACHE_HOME 和 HOME 都没有指出文件夹</translation>
    </message>
</context>
</TS>
