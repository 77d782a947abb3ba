<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of Vantrel. The source texts are the classic Chinese ones, shown as they
     are under a Chinese locale; every other locale gets these. Built with lrelease for the
     window, and read at build time into vantrel-cli's English (cmake/EnglishTexts.cmake), so
     that the composer's reasons read the same in both. The texts written in English first
     (most reasons of src/io/Cause.h) need nothing here; vantrel_zh_CN.ts has their Chinese. -->
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Vantrel</name>
    <message>
        <source>打开图片</source>
        <extracomment>button: opens a picture</extracomment>
        <translation>Open picture</translation>
    </message>
    <message>
        <source>保存</source>
        <extracomment>button: saves the avatar</extracomment>
        <translation>Save</translation>
    </message>
    <message>
        <source>生成成功!</source>
        <extracomment>message after a save</extracomment>
        <translation>Saved!</translation>
    </message>
    <message>
        <source>生成失败!</source>
        <extracomment>message after a failed save</extracomment>
        <translation>Saving failed!</translation>
    </message>
    <message>
        <source>无法打开图片 %1</source>
        <extracomment>message after an open of a file that gives no picture; the file's path</extracomment>
        <translation>Cannot open the picture %1</translation>
    </message>
    <message>
        <source>无法写入动画文件 %1</source>
        <extracomment>why a save failed: the animation's path, then the reason</extracomment>
        <translation>Cannot write the animation %1</translation>
    </message>
    <message>
        <source>：</source>
        <extracomment>between what could not be done and why</extracomment>
        <translation>: </translation>
    </message>
    <message>
        <source>信息：</source>
        <extracomment>caption of a message</extracomment>
        <translation>Information</translation>
    </message>
    <message>
        <source>移动(&amp;M)</source>
        <extracomment>window menu</extracomment>
        <translation>&amp;Move</translation>
    </message>
    <message>
        <source>画质</source>
        <extracomment>window menu: the output's colours</extracomment>
        <translation>Quality</translation>
    </message>
    <message>
        <source>经典</source>
        <extracomment>window menu: the classic popular colours</extracomment>
        <translation>Classic</translation>
    </message>
    <message>
        <source>高画质</source>
        <extracomment>window menu: one palette for the whole animation</extracomment>
        <translation>High</translation>
    </message>
    <message>
        <source>紧凑文件</source>
        <extracomment>window menu: frames store only what changed</extracomment>
        <translation>Compact file</translation>
    </message>
    <message>
        <source>适应方式</source>
        <extracomment>window menu: how the picture fills the square avatar</extracomment>
        <translation>Fit</translation>
    </message>
    <message>
        <source>拉伸</source>
        <extracomment>window menu: the whole picture stretched</extracomment>
        <translation>Stretch</translation>
    </message>
    <message>
        <source>裁剪</source>
        <extracomment>window menu: a square of the picture</extracomment>
        <translation>Crop</translation>
    </message>
    <message>
        <source>尺寸</source>
        <extracomment>window menu: the saved avatar&apos;s size</extracomment>
        <translation>Size</translation>
    </message>
    <message>
        <source>速度</source>
        <extracomment>window menu: how fast the animation plays</extracomment>
        <translation>Speed</translation>
    </message>
    <message>
        <source>慢</source>
        <extracomment>window menu: each frame shows for a fifth of a second</extracomment>
        <translation>Slow</translation>
    </message>
    <message>
        <source>正常</source>
        <extracomment>window menu: each frame shows for a tenth of a second, as ever</extracomment>
        <translation>Normal</translation>
    </message>
    <message>
        <source>快</source>
        <extracomment>window menu: each frame shows for a twentieth of a second</extracomment>
        <translation>Fast</translation>
    </message>
    <message>
        <source>徽章</source>
        <extracomment>window menu: the badge over the avatar&apos;s corner</extracomment>
        <translation>Badge</translation>
    </message>
    <message>
        <source>轮换</source>
        <extracomment>window menu: the badges in turn, as ever</extracomment>
        <translation>In turn</translation>
    </message>
    <message>
        <source>静止</source>
        <extracomment>window menu: the first badge on every frame</extracomment>
        <translation>Still</translation>
    </message>
    <message>
        <source>无</source>
        <extracomment>window menu: no badge</extracomment>
        <translation>None</translation>
    </message>
    <message>
        <source>关闭(&amp;C)</source>
        <extracomment>window menu</extracomment>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>关闭</source>
        <extracomment>close box's tool tip</extracomment>
        <translation>Close</translation>
    </message>
    <message>
        <source>错误</source>
        <extracomment>caption of the run-time error box</extracomment>
        <translation>Error</translation>
    </message>
    <message>
        <source>运行时出错!</source>
        <extracomment>run-time error report: first line</extracomment>
        <translation>Run-time error!</translation>
    </message>
    <message>
        <source>错误代码：</source>
        <extracomment>run-time error report: before the number</extracomment>
        <translation>Error code: </translation>
    </message>
    <message>
        <source>错误信息：</source>
        <extracomment>run-time error report: before the text</extracomment>
        <translation>Error: </translation>
    </message>
    <message>
        <source>数组成员引用下标超出定义范围</source>
        <translation>An array index is beyond the array's range</translation>
    </message>
    <message>
        <source>数组成员引用下标必须大于等于1</source>
        <translation>An array index must be 1 or more</translation>
    </message>
    <message>
        <source>调用DLL命令后发现堆栈错误</source>
        <translation>The stack was found damaged after calling a library function</translation>
    </message>
    <message>
        <source>无法找到指定DLL库文件“%s”中的输出命令“%s”</source>
        <extracomment>the library, then the function</extracomment>
        <translation>The library file “%s” has no function “%s”</translation>
    </message>
    <message>
        <source>无法找到指定DLL库文件中的输出命令“%s”</source>
        <translation>Cannot find the function “%s” in the system libraries</translation>
    </message>
    <message>
        <source>分配 %1 字节内存失败!</source>
        <translation>Cannot allocate %1 bytes of memory!</translation>
    </message>
    <message>
        <source>载入窗口模板数据段出错!</source>
        <translation>Cannot read the window's form data!</translation>
    </message>
    <message>
        <source>载入启动窗口失败</source>
        <translation>Cannot load the start-up window</translation>
    </message>
    <message>
        <source>指定窗口尚未载入</source>
        <translation>The window is not loaded</translation>
    </message>
    <message>
        <source>指定窗口或窗口组件不存在或尚未载入</source>
        <translation>The window or its component does not exist or is not loaded</translation>
    </message>
    <message>
        <source>找不到程序所在的文件夹 (/proc/self/exe 无法读取或路径过长)</source>
        <translation>Cannot find the program&apos;s folder (/proc/self/exe cannot be read or its path is too long)</translation>
    </message>
    <message>
        <source>无法写入帧文件 %1</source>
        <extracomment>why a save failed: the frame file&apos;s path, then the reason</extracomment>
        <translation>Cannot write the frame file %1</translation>
    </message>
    <message>
        <source>没有可以写入皮肤文件的文件夹：</source>
        <extracomment>run-time error at start; each folder tried and why follow on lines of their own</extracomment>
        <translation>No folder can take the skin files:</translation>
    </message>
    <message>
        <source>未知错误</source>
        <extracomment>reason: a failure that brings no description of its own</extracomment>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <extracomment>reason: a file read where only regular files are read</extracomment>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>读取超时：数据流长时间没有数据</source>
        <extracomment>reason: a pipe or device that sent nothing for the time a read waits</extracomment>
        <translation>the stream sent nothing for 10 seconds</translation>
    </message>
    <message>
        <source>为读取文件分配内存失败</source>
        <extracomment>reason: a file above the cap of its read, or beyond memory</extracomment>
        <translation>the file is too large to read (more than 1 GiB, or more than memory holds)</translation>
    </message>
    <message>
        <source>对象还未创建</source>
        <extracomment>reason: GetError of an empty GifMaker</extracomment>
        <translation>the composer was not created</translation>
    </message>
    <message>
        <source>没有指定载入文件路径和图片数据</source>
        <extracomment>reason: AddFrame without a path or data</extracomment>
        <translation>neither a file nor picture data was given</translation>
    </message>
    <message>
        <source>不是有效的图片数据</source>
        <extracomment>reason: AddFrame of data shorter than 54 bytes</extracomment>
        <translation>not valid picture data</translation>
    </message>
    <message>
        <source>读入图片文件失败</source>
        <extracomment>reason: AddFrame of a picture that does not decode; the decoder&apos;s cause beneath</extracomment>
        <translation>not a picture that can be read</translation>
    </message>
    <message>
        <source>为位图分配内存失败</source>
        <extracomment>reason: no memory for a frame&apos;s palette image</extracomment>
        <translation>out of memory for the picture</translation>
    </message>
    <message>
        <source>为帧图片信息分配内存时出错</source>
        <extracomment>reason: no memory for a frame&apos;s record</extracomment>
        <translation>out of memory for the frame&apos;s record</translation>
    </message>
    <message>
        <source>还没有加入任何图片</source>
        <extracomment>reason: SaveGif without frames</extracomment>
        <translation>no frame was added</translation>
    </message>
    <message>
        <source>动画帧占用的内存超过 1 GiB</source>
        <extracomment>reason: a frame beyond what an animation may keep</extracomment>
        <translation>the animation&apos;s frames would keep more than 1 GiB until it is saved</translation>
    </message>
</context>
</TS>
