#include "orvo/orvo_propertymodel.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_exception.h"

namespace orvo {

namespace {

void forEachProperty(PropertyNode* node, const std::function<void(Property*)>& fn)
{
    for (const auto& c : node->children()) {
        if (c->property())
            fn(c->property());
        forEachProperty(c.get(), fn);
    }
}

Property* findById(const PropertyNode* node, const String& id)
{
    for (const auto& c : node->children()) {
        if (c->property() && c->property()->id() == id)
            return c->property();
        if (Property* p = findById(c.get(), id))
            return p;
    }
    return nullptr;
}

Variant nodeForm(const PropertyNode* node)
{
    VariantList children;
    for (const auto& c : node->children())
        children.push_back(nodeForm(c.get()));
    Property* p = node->property();
    if (p == nullptr)
        return Variant(children);
    VariantMap form;
    form[String(L"id")] = Variant(p->id());
    form[String(L"name")] = Variant(p->name());
    form[String(L"value")] = p->variant();
    form[String(L"hint")] = Variant(p->description());
    if (!children.empty())
        form[String(L"properties")] = Variant(children);
    return Variant(form);
}

} // namespace

PropertyModel::PropertyModel() : m_root(new PropertyNode()) {}

PropertyModel::~PropertyModel()
{
    detachAll(m_root.get());
}

Property* PropertyModel::addProperty(Property* property, Property* parent)
{
    if (property == nullptr)
        return nullptr;
    PropertyNode* under = m_root.get();
    if (parent != nullptr)
        if (PropertyNode* n = m_root->find(parent))
            under = n;
    under->append(property);
    property->addListener(this);
    return property;
}

PropertyCategory* PropertyModel::category(const String& id, const String& name)
{
    for (const auto& c : m_root->children())
        if (Property* p = c->property(); p && p->id() == id)
            if (PropertyCategory* cat = p->asCategory())
                return cat;
    auto* cat = new PropertyCategory(id, name);
    addProperty(cat);
    return cat;
}

Property* PropertyModel::findProperty(const String& id) const
{
    return findById(m_root.get(), id);
}

Property* PropertyModel::propertyAt(const ModelIndex& index) const
{
    PropertyNode* n = nodeAt(index);
    return n ? n->property() : nullptr;
}

void PropertyModel::clear()
{
    const int count = static_cast<int>(m_root->children().size());
    if (count == 0)
        return;
    detachAll(m_root.get());
    m_root->clearChildren();
    emitRowsRemoved(ModelIndex::invalid(), 0, count - 1);
    notifyChanged();
}

Variant PropertyModel::toVariant() const
{
    return nodeForm(m_root.get());
}

void PropertyModel::serialize(Archive& archive)
{
    serializeNode(archive, m_root.get());
}

void PropertyModel::serializeNode(Archive& archive, PropertyNode* node)
{
    for (const auto& c : node->children()) {
        Property* p = c->property();
        if (p == nullptr)
            throw Exception(L"PropertyModel::serializeNode: null property");
        if (!archive.isLoading() && !p->shouldSave())
            continue;
        ArchiveElementScope scope(archive, p->id());
        if (!scope.isOpen())
            continue;
        p->serialize(archive);
        serializeNode(archive, c.get());
    }
}

String PropertyModel::text(const ModelIndex& index, int role) const
{
    Property* p = propertyAt(index);
    if (p == nullptr)
        return String();
    switch (role) {
    case RoleDisplay:
    case RoleEdit:
        if (index.column() == 0)
            return p->name();
        if (index.column() == 1)
            return p->valueText();
        return String();
    case RoleDescription:
        return p->description();
    case RolePropertyId:
        return p->id();
    default:
        return String();
    }
}

int PropertyModel::rowCount(const ModelIndex& parent) const
{
    PropertyNode* n = parent.isRoot() ? m_root.get() : nodeAt(parent);
    return n ? static_cast<int>(n->children().size()) : 0;
}

int PropertyModel::columnCount(const ModelIndex&) const
{
    return 2;
}

ModelIndex PropertyModel::createIndex(int row, int column, const ModelIndex& parent) const
{
    if (parent.isRoot())
        return ModelIndex(row, column);
    return ModelIndex(row, column, nodeAt(parent));
}

ModelIndex PropertyModel::parent(const ModelIndex& index) const
{
    auto* p = static_cast<PropertyNode*>(index.node());
    if (index.isRoot() || p == nullptr || p == m_root.get())
        return ModelIndex::invalid();
    PropertyNode* grand = p->parentNode();
    return ModelIndex(p->row(), index.column(), grand == m_root.get() ? nullptr : grand);
}

bool PropertyModel::hasChildren(const ModelIndex& index) const
{
    PropertyNode* n = index.isRoot() ? m_root.get() : nodeAt(index);
    return n && !n->children().empty();
}

bool PropertyModel::isExpandable(const ModelIndex&) const
{
    return true;
}

bool PropertyModel::isExpanded(const ModelIndex& index) const
{
    Property* p = propertyAt(index);
    return p ? p->isExpanded() : true;
}

void PropertyModel::setExpanded(const ModelIndex& index, bool expanded)
{
    if (Property* p = propertyAt(index))
        p->setExpanded(expanded);
}

std::uint32_t PropertyModel::flags(const ModelIndex& index) const
{
    Property* p = propertyAt(index);
    if (p == nullptr)
        return 0;
    std::uint32_t f = 5;
    if (p->isEditable())
        f |= PropertyFlagEditable;
    if (p->isDefault())
        f |= PropertyFlagDefault;
    if (p->isCategory())
        f |= PropertyFlagCategory;
    return f;
}

int PropertyModel::columnSpan(const ModelIndex& index) const
{
    Property* p = propertyAt(index);
    if (p == nullptr || !p->isCategory())
        return 1;
    return index.column() == 0 ? columnCount() : 0;
}

bool PropertyModel::editsRootModel() const
{
    return true;
}

wxWindow* PropertyModel::createEditor(wxWindow* parent, Model&, const ModelIndex& index, const gui::wx::ModelEditorStyle&,
                                      ModelEditorHost*)
{
    Property* p = propertyAt(index);
    return p ? p->createEditor(parent, this) : nullptr;
}

void PropertyModel::endEdit(wxWindow* editor, Model&, const ModelIndex& index, const gui::wx::ModelEditorStyle&,
                            ModelEditorHost*)
{
    if (Property* p = propertyAt(index))
        p->destroyEditor(editor);
}

void PropertyModel::onPropertyChanged(Property* property)
{
    GuardedPtr<PropertyModel> self(this);
    forEachProperty(m_root.get(), [](Property* p) { p->updateEnabled(); });
    if (!self)
        return;
    propertyChanged.emit(property);
    if (!self)
        return;
    notifyChanged();
}

PropertyNode* PropertyModel::parentNodeOf(const ModelIndex& index) const
{
    auto* n = static_cast<PropertyNode*>(index.node());
    return n ? n : m_root.get();
}

PropertyNode* PropertyModel::nodeAt(const ModelIndex& index) const
{
    if (index.isRoot())
        return nullptr;
    return parentNodeOf(index)->child(index.row());
}

void PropertyModel::detachAll(PropertyNode* node)
{
    forEachProperty(node, [this](Property* p) { p->removeListener(this); });
}

} // namespace orvo
