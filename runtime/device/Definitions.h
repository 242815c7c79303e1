#pragma once
// "Is a class of this qualified name part of the build?" — the test the game makes before it uses an
// optional component (a dialog, a text catalogue, a native extension's classes). A name is defined
// when a component registered it here (the services register their extensions' class names) or when
// the art library has a symbol or a bound class of that name.
#include <string>
#include <string_view>

namespace rt::device {

bool hasDefinition(std::string_view qualifiedName);
void defineClass(std::string_view qualifiedName);
void undefineClass(std::string_view qualifiedName);
// Forgets every registration made here (the art library is not touched).
void clearDefinitionsForTests();

}  // namespace rt::device
