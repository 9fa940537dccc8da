/*
 * Small helpers that find the element children of a libxml2 node by local name and read a node's
 * text or an attribute as a QString. Every helper takes a null node and answers with null or
 * empty, so calls can be chained without checks, and descend stops at the first missing step.
 */
#pragma once

// Small readers over a parsed libxml2 tree, by local name: invoices come with
// any namespace prefixes. Internal to the e-invoice library.

#include <QList>
#include <QString>

#include <libxml/tree.h>

namespace xmlnodes {

inline bool hasLocalName(const xmlNode *node, const char *localName)
{
    // node->name holds the local name without its prefix, and the namespace is never compared, so
    // an element in any namespace matches.
    return node && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST localName);
}

inline QList<xmlNode *> children(const xmlNode *parent, const char *localName)
{
    QList<xmlNode *> found;
    if (!parent)
        return found;
    for (xmlNode *child = parent->children; child; child = child->next) {
        if (hasLocalName(child, localName))
            found.append(child);
    }
    return found;
}

inline xmlNode *child(const xmlNode *parent, const char *localName)
{
    if (!parent)
        return nullptr;
    for (xmlNode *node = parent->children; node; node = node->next) {
        if (hasLocalName(node, localName))
            return node;
    }
    return nullptr;
}

// child(child(…)) along a path of local names.
inline xmlNode *descend(const xmlNode *from, std::initializer_list<const char *> path)
{
    const xmlNode *node = from;
    for (const char *name : path) {
        node = child(node, name);
        if (!node)
            return nullptr;
    }
    return const_cast<xmlNode *>(node);
}

inline QString text(const xmlNode *node)
{
    if (!node)
        return {};
    // Gives the text of all descendants joined together, in a buffer that must be released with
    // xmlFree.
    xmlChar *content = xmlNodeGetContent(node);
    const QString result = QString::fromUtf8(reinterpret_cast<const char *>(content));
    xmlFree(content);
    return result;
}

inline QString attribute(const xmlNode *node, const char *name)
{
    if (!node)
        return {};
    // Only an attribute that has no namespace is found.
    xmlChar *value = xmlGetNoNsProp(node, BAD_CAST name);
    const QString result = QString::fromUtf8(reinterpret_cast<const char *>(value));
    xmlFree(value);
    return result;
}

} // namespace xmlnodes
