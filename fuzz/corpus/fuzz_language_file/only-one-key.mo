[Menu]
File=文件
