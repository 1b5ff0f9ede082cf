# vantor_common: what every target of the project is built with. Each target links it instead
# of taking directory-wide options; a library passes it on to whoever links the library.
# VANTOR_QT_MINIMUM is the oldest Qt version we build with, as MAJOR.MINOR.
add_library(vantor_common INTERFACE)

string(REPLACE "." ";" _vantor_qt_parts "${VANTOR_QT_MINIMUM}")
list(GET _vantor_qt_parts 0 _vantor_qt_major)
list(GET _vantor_qt_parts 1 _vantor_qt_minor)
math(EXPR _vantor_qt_deprecated "(${_vantor_qt_major} << 16) | (${_vantor_qt_minor} << 8)"
     OUTPUT_FORMAT HEXADECIMAL)

if(MSVC)
    target_compile_options(vantor_common INTERFACE /W4 /utf-8 $<$<BOOL:${VANTOR_WERROR}>:/WX>)
else()
    target_compile_options(vantor_common INTERFACE -Wall -Wextra -Wpedantic
                                                   $<$<BOOL:${VANTOR_WERROR}>:-Werror>)
endif()

# Texts come from QStringLiteral or an explicit decoding, and go to bytes by an explicit
# encoding. Test tables may still write their expected texts as plain literals (targets with
# the VANTOR_TEST property). No API that Qt had deprecated by the oldest version we build with.
target_compile_definitions(vantor_common INTERFACE
    QT_NO_KEYWORDS
    $<IF:$<BOOL:$<TARGET_PROPERTY:VANTOR_TEST>>,QT_RESTRICTED_CAST_FROM_ASCII,QT_NO_CAST_FROM_ASCII>
    QT_NO_CAST_TO_ASCII
    QT_USE_QSTRINGBUILDER
    # Qt 6.4 reads the first name, later versions the second.
    QT_DISABLE_DEPRECATED_BEFORE=${_vantor_qt_deprecated}
    QT_DISABLE_DEPRECATED_UP_TO=${_vantor_qt_deprecated})

if(VANTOR_FUZZ)
    target_compile_options(vantor_common INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                   -fno-omit-frame-pointer)
    target_link_options(vantor_common INTERFACE -fsanitize=address,undefined)
elseif(VANTOR_SANITIZE)
    target_compile_options(vantor_common INTERFACE -fsanitize=address,undefined
                                                   -fno-sanitize-recover=undefined
                                                   -fno-omit-frame-pointer)
    target_link_options(vantor_common INTERFACE -fsanitize=address,undefined)
endif()
