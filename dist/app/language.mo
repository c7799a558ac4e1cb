; Chinese texts of the interface. Each section is one area of the interface;
; the key of a line is the English text, the value the Chinese text shown
; instead. UTF-8. Terms follow src/i18n/glossary.tsv.

[Title]
Programmer=编程器

[Menu]
File=文件
View=视图
Tool=工具
Help=帮助

[Menu_File]
New Config=新建配置
Save Config=保存配置
Save Config As=配置另存为
Exit=退出

[Menu_View]
Specific Memory Operate=存储器指定地址操作
Compare Memory Data=存储器数据比较
Clean Output=清空输出
Language=语言
Chinese=中文
English=英文

[Menu_Tool]
Connect=连接
Clear Target=清除目标芯片
Use External Power=使用外部电源
Firmware Update=固件更新
Encrypt Chip=加密芯片
Decrypt Chip=解密芯片
Stop=停止
Automatic=自动模式

[Menu_Help]
User Manual=用户手册
Check for Updates=检查更新
About=关于

[Toolbar]
New Config=新建配置
Save Config=保存配置
Connect=连接
Blank Check=查空
Erase=擦除
Program=编程
Verify=校验
Home=主页
Datas=数据
Settings=设置
Download=下载
Stop the running operation (Esc)=停止正在运行的操作 (Esc)
Automatic=自动模式

[Statusbar]
Welcome to use Programmer=欢迎使用编程器
Device=器件
Connected=已连接
Disconnected=未连接

[Homepage]
User Config=用户配置
Device=器件
Device ID=器件 ID
Revision ID=版本 ID
Flash Size=Flash 容量
Selected Memory=已选存储区
Operates=操作
Limited Times=限制次数
Encrypt=加密
Specified Program=指定地址编程
Option=选项
Flash Address=Flash 起始地址
EEPROM Address=EEPROM 起始地址
EEPROM Size=EEPROM 容量
Passed=通过
Failed=失败
Since=开始于
WAITING=等待
BUSY=编程中
PASS=通过
FAIL=失败
Ending after this board=完成当前板后结束

[DataPage]
Read=读取
Write=写入
Option Name=选项名称
Option Value=选项值

[SettingsPage]
Device=器件
Blank Check=查空
Program=编程
Verify=校验
EraseType=擦除类型
Program Times=编程次数
Encrypt=加密
Enable=启用
Address=地址
Data=数据
Increase=递增
Log operations=记录操作日志

[MemoryOperateDlg]
Memory Unit=存储单元
Address=地址
Data=数据
Read=读取
Write=写入

[MemoryCompareDlg]
Memory Compare=存储器比较
Local File=本地文件
Memory Data=存储器数据
Differences=差异字节数
Previous Difference=上一处差异
Next Difference=下一处差异

[ConfirmMessageDialog]
Ok=确定
Cancel=取消
New Config=新建配置
Config Name=配置名称
Encrypt=加密
Encrypt chip now=立即加密芯片
Select binary file=选择二进制文件
Binary File=二进制文件
Decrypt=解密
Input Decrypt Character=输入解密字符

[SaveChangesDialog]
Save Changes=保存更改
Save changes to {name}?=是否保存对“{name}”的更改？
Save=保存
Don't Save=不保存
Cancel=取消

[EFRightmenu]
Save Flash Data=保存 Flash 数据
Load EEPROM Data=加载 EEPROM 数据
Save EEPROM Data=保存 EEPROM 数据
Add Row=添加行
Delete Row=删除行

[Messages]
This copy was installed by the package manager, which also updates it. Please update it with your package manager.=此副本由软件包管理器安装，也由它更新。请使用您的软件包管理器更新。
