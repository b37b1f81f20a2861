#pragma once

#include "app/ops/wire.h"
#include "app/recordlistmodel.h"
#include "app/screen.h"

namespace ops {
struct MemberFilters;
struct MembersPage;
struct Regions;
} // namespace ops

/// The registered members, one page at a time: the server filters and pages, the screen keeps
/// the page asked for and the filter codes, and draws the window of page buttons.
class lesinscrits : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Lesinscrits)
    Q_PROPERTY(RecordListModel *listeinscrits READ listeinscrits CONSTANT)
    /// The page buttons: { indice, couleur } each, in ascending order.
    Q_PROPERTY(QVariantList pages READ pages NOTIFY pagesChanged)
    Q_PROPERTY(int page READ page NOTIFY pagesChanged)
    Q_PROPERTY(int quellepage READ quellepage NOTIFY pagesChanged)
    Q_PROPERTY(int nbrepages READ nbrepages NOTIFY pagesChanged)
    /// "vgroupinscrits" (the list) or "vgrouprecherche" (the filter panel).
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString cheveuxx MEMBER m_cheveuxx NOTIFY filtersChanged)
    Q_PROPERTY(QString yeuxx MEMBER m_yeuxx NOTIFY filtersChanged)
    Q_PROPERTY(QString ages MEMBER m_ages NOTIFY filtersChanged)
    Q_PROPERTY(QString fumeurs MEMBER m_fumeurs NOTIFY filtersChanged)
    Q_PROPERTY(QString matrimoniales MEMBER m_matrimoniales NOTIFY filtersChanged)
    Q_PROPERTY(QString religions MEMBER m_religions NOTIFY filtersChanged)
    Q_PROPERTY(QString lesregions MEMBER m_lesregions NOTIFY filtersChanged)
    /// 0 no choice yet, 1 with children, 2 without; once 1 or 2, never 0 again.
    Q_PROPERTY(int enfants READ enfants WRITE setEnfants NOTIFY filtersChanged)
    /// The region choices { label, value }, from the last usable regionale answer.
    Q_PROPERTY(QVariantList regionale_dp READ regions NOTIFY regionsChanged)

public:
    struct PageButton {
        unsigned indice;
        QString couleur; ///< "red" or "black"
        bool operator==(const PageButton &) const = default;
    };
    /// The window of page buttons for nbrepages pages with page asked for; sets quellepage,
    /// the window's anchor, when there are six pages or more.
    static QList<PageButton> pagination(unsigned nbrepages, unsigned page, unsigned &quellepage);

    using Screen::Screen;

    RecordListModel *listeinscrits() { return &m_listeinscrits; }
    QVariantList pages() const;
    int page() const { return int(m_page); }
    int quellepage() const { return int(m_quellepage); }
    int nbrepages() const { return int(m_nbrepages); }
    QString state() const { return m_state; }
    int enfants() const { return int(m_enfants); }
    void setEnfants(int enfants);
    QVariantList regions() const { return m_regions; }

    /// The back control.
    Q_INVOKABLE void retourmenu();
    /// Opens the filter panel (and asks for the regions).
    Q_INVOKABLE void affinerecherche();
    /// Closes the filter panel.
    Q_INVOKABLE void retourinscrits();
    /// Applies the filters to the page asked for.
    Q_INVOKABLE void validerecherche();
    /// A page button, with its data.
    Q_INVOKABLE void transmission(const QVariantMap &data);
    /// Asks again for the page shown (a pull on the list, the failed list's button).
    Q_INVOKABLE void recharger();
    /// A row's event, forwarded by the list.
    Q_INVOKABLE void onListEvent(const QString &type, const QVariantMap &data);

Q_SIGNALS:
    void pagesChanged();
    void stateChanged();
    void filtersChanged();
    void regionsChanged();

protected:
    void created() override;

private:
    ops::MemberFilters filtres() const;
    void demanderpage();
    void recupdatas(const ops::MembersPage &answer);
    void recupdonnees(const ops::Regions &answer);
    void recupnbremessages(bool unread);
    void setState(const QString &state);

    unsigned m_page = 1;
    unsigned m_quellepage = 0;
    unsigned m_nbrepages = 0;
    QList<PageButton> m_pages;
    QString m_state;
    QString m_cheveuxx, m_yeuxx, m_ages, m_fumeurs, m_matrimoniales, m_religions, m_lesregions;
    unsigned m_enfants = 0;
    QVariantList m_regions;
    QString m_destinataire;
    Record m_donnees;
    RecordListModel m_listeinscrits { wire::indice,
        { wire::pseudo, wire::photo, wire::region, wire::genre } };
};
