# Warnings for the project's own code (JUCE's modules keep their own flags).
add_library(quarne_warnings INTERFACE)
target_compile_options(quarne_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter)
