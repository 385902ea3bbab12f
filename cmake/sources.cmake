# The sources of each layer, shared by the build (CMakeLists.txt) and the
# fuzz build (fuzz/CMakeLists.txt). TOP is the source folder.
file(GLOB QUILLBOX_CORE_SOURCES CONFIGURE_DEPENDS ${TOP}/core/*.cpp)
file(GLOB QUILLBOX_PLATFORM_SOURCES CONFIGURE_DEPENDS ${TOP}/platform/*.cpp ${TOP}/platform/host/*.cpp)
file(GLOB QUILLBOX_DOOR_SOURCES CONFIGURE_DEPENDS
  ${TOP}/door/common/*.cpp ${TOP}/door/startup/*.cpp ${TOP}/door/link/*.cpp)
file(GLOB QUILLBOX_KIT_SOURCES CONFIGURE_DEPENDS ${TOP}/kit/*.cpp)
file(GLOB QUILLBOX_BOARD_SOURCES CONFIGURE_DEPENDS ${TOP}/board/*.cpp)
list(FILTER QUILLBOX_BOARD_SOURCES EXCLUDE REGEX ".*/board/main\\.cpp$")
file(GLOB QUILLBOX_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${TOP}/tests/support/*.cpp)
