# The GTK/WebKitGTK shell, the web build and the executable.
