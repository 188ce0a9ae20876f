# Cross build for 64-bit Arm Linux on a Debian x86-64 machine (scripts/test-arm64.sh): Debian's
# cross compilers (crossbuild-essential-arm64) with the arm64 libraries installed next to the
# machine's own through multiarch, in /usr/lib/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The test programs the build lists (GoogleTest's discovery) and ctest runs go through qemu-user.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)

# pkg-config, through which JUCE finds its Linux libraries, sees only the arm64 ones.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# JUCE's CMake package comes from the build machine's own installation: its modules are sources
# for any processor, and the juceaide it names (which writes the resource catalogue) has to run
# on this machine.
file(GLOB quorvane_host_juce_dirs /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake/JUCE-*)
if(quorvane_host_juce_dirs AND NOT JUCE_DIR)
    list(GET quorvane_host_juce_dirs 0 JUCE_DIR)
    set(JUCE_DIR ${JUCE_DIR} CACHE PATH "The build machine's JUCE CMake package")
endif()
